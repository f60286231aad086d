/*
 * Maps Windows error codes to fixed texts, with several related codes sharing one text. Any other
 * code gives a generic text that carries its number.
 */
#include "platform/SystemErrorText.h"

#include <windows.h>

namespace orbis
{

// The system's error codes (GetLastError) in the same Russian words the other build uses.
std::string SystemErrorText(int anErrorCode)
{
    switch (anErrorCode)
    {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    // A library that cannot be found reads as a missing file.
    case ERROR_MOD_NOT_FOUND:
        return "Нет такого файла или каталога";
    case ERROR_ACCESS_DENIED:
        return "Отказано в доступе";
    case ERROR_SHARING_VIOLATION:
    // A lock violation reads the same as a busy file.
    case ERROR_LOCK_VIOLATION:
        return "Файл занят";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return "Файл уже существует";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "Нет места на диске";
    case ERROR_WRITE_PROTECT:
        return "Файловая система доступна только для чтения";
    case ERROR_FILENAME_EXCED_RANGE:
        return "Слишком длинное имя файла";
    case ERROR_TOO_MANY_OPEN_FILES:
        return "Слишком много открытых файлов";
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
        return "Ошибка ввода-вывода";
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
        return "Устройство недоступно";
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
        return "Недопустимый аргумент";
    case ERROR_BAD_EXE_FORMAT:
        return "Файл не является модулем для этой системы";
    default:
        // For example, code 5000 gives the generic text ending in 5000.
        return "Системная ошибка " + std::to_string(anErrorCode);
    }
}

} // namespace orbis
