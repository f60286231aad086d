/*
 * Maps an errno value to a fixed Russian message. EACCES and EPERM share one text, as do EMFILE
 * and ENFILE, and ENXIO and ENODEV. Any code not listed gets a generic text that carries its
 * decimal number.
 */
#include "platform/SystemErrorText.h"

#include <cerrno>

namespace orbis
{

std::string SystemErrorText(int anErrorCode)
{
    switch (anErrorCode)
    {
    case ENOENT:
        return "Нет такого файла или каталога";
    case EACCES:
    case EPERM:
        return "Отказано в доступе";
    case EISDIR:
        return "Это каталог";
    case ENOTDIR:
        return "Часть пути не является каталогом";
    case EEXIST:
        return "Файл уже существует";
    case ENOSPC:
        return "Нет места на диске";
    case EROFS:
        return "Файловая система доступна только для чтения";
    case ENAMETOOLONG:
        return "Слишком длинное имя файла";
    case ELOOP:
        return "Слишком много символических ссылок";
    case EMFILE:
    case ENFILE:
        return "Слишком много открытых файлов";
    case EBUSY:
        return "Файл занят";
    case EIO:
        return "Ошибка ввода-вывода";
    case ENXIO:
    case ENODEV:
        return "Устройство недоступно";
    case EINVAL:
        return "Недопустимый аргумент";
    case EFBIG:
        return "Файл слишком велик";
    case EAGAIN:
        return "Ресурс временно недоступен";
    default:
        // For example, 71 gives "Системная ошибка 71".
        return "Системная ошибка " + std::to_string(anErrorCode);
    }
}

} // namespace orbis
