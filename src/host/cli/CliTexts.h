/*
 * Holds the fixed help texts of the command line: the parts TCommandTable::OverviewText joins into
 * the answer to orbis --help, the hint printed after an unknown command, the grammar of
 * transformation chains, and a summary and a help text for each command. Summaries are single
 * lines without a final newline, since OverviewText and CommandHelpText add one; help texts end
 * with their own newline, since CommandHelpText appends them as they are.
 */
#pragma once

// Texts of `orbis --help` and of the commands' help. README's command table repeats the usage
// lines; keep the two in step.

namespace orbis::CliTexts
{

// Ends with a newline; OverviewText adds another, leaving an empty line before the command list.
inline constexpr const char* Overview =
    "orbis — справочная ГИС: база данных карты в файле SQLite, окно карты и командная строка.\n"
    "Импортирует shape-файлы (.shp, .shx, .dbf, .cpg) так же, как мастер «Импорт Shape-файлов».\n"
    "\n"
    "Использование: orbis КОМАНДА [ПАРАМЕТРЫ]   (orbis КОМАНДА --help — подробно о команде)\n"
    "База данных по умолчанию — orbis.sqlite в текущей папке.\n";

// OverviewText follows it with one "  orbis " usage line per command, each non-empty summary
// indented by six spaces under its line.
inline constexpr const char* CommandsCaption = "Команды:\n";

// Printed after the command list; --help, -h and --version are handled by RunCommand before any
// command runs, and "--" by TCliArgs and AsksForHelp.
inline constexpr const char* CommonOptions =
    "Общие параметры:\n"
    "  -h, --help    справка (после команды — справка по ней)\n"
    "  --version     версия программы\n"
    "  --            конец параметров: следующие слова — имена файлов, даже если начинаются с \"-\"\n";

// The numbers mirror the ExitCode constants, listed with success and the two import outcomes
// before the failure and usage statuses.
inline constexpr const char* ExitCodes =
    "Коды завершения:\n"
    "  0    успех; для импорта — каждая запись файла стала объектом\n"
    "  3    импорт дошел до конца, но часть записей не стала объектами (ошибка, неподдерживаемый\n"
    "       тип, удаленная строка); итог одной строкой в stderr\n"
    "  130  прервано пользователем (Ctrl+C, SIGINT или SIGTERM): начатая порция записана,\n"
    "       остановка отмечена в журнале\n"
    "  1    ошибка (сообщение в stderr); база данных не изменена до первой записи\n"
    "  2    неверный вызов (сообщение и строка использования в stderr)\n";

// Printed by RunCommand after the usage lines of every command when the first word names no
// command.
inline constexpr const char* MoreHelp = "Подробнее: orbis --help\n";

/// The stream form of a transformation chain, for `import --transform` and `chain`.
inline constexpr const char* ChainGrammar =
    "Цепочка преобразований (--transform, команда chain) записывается в угловых скобках:\n"
    "  <ЭЛЕМЕНТ ЭЛЕМЕНТ ...>, элементы применяются к точке по порядку, слева направо:\n"
    "    T(DX DY)      перенос на DX по X и DY по Y\n"
    "    S(SX SY)      масштаб SX по X и SY по Y\n"
    "    R(УГОЛ)       поворот на УГОЛ в радианах (положительный — от оси X к оси Y)\n"
    "    Shear(KX KY)  сдвиг: X смещается пропорционально Y с коэффициентом KX, Y — пропорционально X с KY\n"
    "  Числа пишутся с точкой или запятой; пустая цепочка <> ничего не меняет.\n"
    "  Примеры:\n"
    "    <T(10 20)>                    перенос на 10 по X и 20 по Y\n"
    "    <S(2 2)R(1.5707963)T(100 0)>  масштаб 2, поворот на 90° (π/2 радиан), затем перенос на 100 по X\n";

// Shaped as a TCliCommand summary: one line with no final newline.
inline constexpr const char* InitSummary = "создает базу данных: карта, слой, три стиля и территория проекта";
// CommandHelpText prints a help text after the usage line and the summary, each separated by an
// empty line.
inline constexpr const char* InitHelp =
    "Параметры:\n"
    "  --db ФАЙЛ   файл новой базы данных (по умолчанию orbis.sqlite); существующий файл не трогается\n"
    "Пример:\n"
    "  orbis init --db проект.sqlite\n";

inline constexpr const char* TreeSummary = "показывает карты, слои и стили проекта с их идентификаторами";
inline constexpr const char* TreeHelp =
    "Параметры:\n"
    "  --db ФАЙЛ   база данных (по умолчанию orbis.sqlite); должна существовать\n"
    "Пример:\n"
    "  orbis tree --db проект.sqlite\n";

inline constexpr const char* ImportSummary =
    "импортирует shape-файлы, как мастер импорта: stdout — журнал мастера, stderr — кодировка и итог";
// The batch exit status described here is the one WorstStatus gives: 130 when stopped, otherwise
// the worst file status with failure outranking an incomplete import.
inline constexpr const char* ImportHelp =
    "Каждый ФАЙЛ — shape-файл (.shp рядом с .shx и .dbf) или папка: из папки берутся ее .shp-файлы\n"
    "(без вложенных папок, если не задан --recursive). Каждый файл импортируется с одними и теми же\n"
    "параметрами в свою таблицу атрибутов; при нескольких файлах журнал каждого идет под строкой\n"
    "заголовка, в конце — сводная таблица, код завершения — худший из кодов файлов.\n"
    "Все проверки (файл, стиль, кодировка, цепочка) выполняются до изменения базы данных; файл базы\n"
    "создается, только если импорт в нее состоялся; территория расширяется в начале импорта.\n"
    "Номер записи журнала импорта выводится в stderr (см. orbis imports).\n"
    "\n"
    "Параметры:\n"
    "  --db ФАЙЛ              база данных (по умолчанию orbis.sqlite; создается при отсутствии)\n"
    "  --style СТИЛЬ          идентификатор или имя стиля (по умолчанию первый стиль дерева проекта)\n"
    "  --encoding КОДИРОВКА   auto (по умолчанию: файл .cpg, UTF-8, байт языка, статистика текста),\n"
    "                         1251, 866, utf8 или другая кодовая страница (1252, koi8-r, iso-8859-5...)\n"
    "  --transform ЦЕПОЧКА    цепочка преобразований координат (см. ниже)\n"
    "  --table ИМЯ            имя таблицы атрибутов (по умолчанию имя файла; занятое имя получает номер)\n"
    "  --no-error-log         не выводить журнал\n"
    "  --no-grow              не расширять территорию проекта (только сообщить, что объекты не умещаются)\n"
    "  --with-zm              импортировать записи с Z и M (PointZ, PolyLineM...) по их X и Y\n"
    "  --recursive            брать .shp-файлы и из вложенных папок\n"
    "  --quiet                не показывать индикатор хода импорта\n"
    "\n"
    "Ctrl+C (SIGINT) или SIGTERM останавливает импорт, как кнопка «Прервать»: начатая порция\n"
    "записывается, код завершения 130.\n"
    "\n"
    "Примеры:\n"
    "  orbis import реки.shp --db проект.sqlite --style Линии --encoding 866\n"
    "  orbis import данные/ --transform \"<T(10 20)R(0.5)>\" --quiet\n";

inline constexpr const char* DumpSummary = "выводит объекты, таблицы и территории базы данных в JSON";
// The example redirects standard output to a file, as the JSON goes to stdout.
inline constexpr const char* DumpHelp =
    "Параметры:\n"
    "  --db ФАЙЛ   база данных (по умолчанию orbis.sqlite); должна существовать\n"
    "Пример:\n"
    "  orbis dump --db проект.sqlite > проект.json\n";

inline constexpr const char* InfoSummary =
    "сводка shape-файла, как на первой странице мастера: размер, записи, тип, поля, границы, кодировка";
// --rows takes one value, N; --encoding and --with-zm have the meaning they have for import.
inline constexpr const char* InfoHelp =
    "Параметры:\n"
    "  --rows N               показать поля таблицы и первые N строк в выбранной кодировке\n"
    "  --encoding КОДИРОВКА   auto (по умолчанию) или кодовая страница для строк таблицы\n"
    "  --with-zm              считать записи с Z и M импортируемыми\n"
    "Пример:\n"
    "  orbis info реки.shp --rows 5\n";

inline constexpr const char* DbfSummary = "таблица dBASE так, как ее читает импорт, в JSON";
// --codepage takes a number, unlike import's --encoding, which also accepts names and auto.
inline constexpr const char* DbfHelp =
    "Параметры:\n"
    "  --codepage N   рабочая кодовая страница после открытия, как у импорта (например 1251 или 866)\n"
    "Пример:\n"
    "  orbis dbf реки.dbf --codepage 866\n";

inline constexpr const char* ChainSummary =
    "разбирает цепочку преобразований: элементы, матрица, формы записи, образы точек";
// --point takes two values and may repeat, each occurrence giving one X Y pair: through <S(2
// 2)R(1.5707963)T(100 0)> the point 1 0 scales to (2, 0), turns to about (0, 2) and moves to about
// (100, 2); through <T(10 20)> the point 1 2 becomes (11, 22).
inline constexpr const char* ChainHelp =
    "Параметры:\n"
    "  --point X Y   точка, которую нужно пропустить через цепочку (можно несколько раз)\n"
    "Пример:\n"
    "  orbis chain \"<T(10 20)R(0.5)>\" --point 1 2\n";

inline constexpr const char* AddOnSummary = "регистрирует модуль расширения или показывает зарегистрированные";
// The two examples register a module under no application key, as active, and then list every
// registered add-on.
inline constexpr const char* AddOnHelp =
    "Параметры:\n"
    "  --app-key КЛЮЧ   ключ приложения, под которым регистрируется расширение\n"
    "  --inactive       зарегистрировать выключенным\n"
    "Реестр хранится в файле из переменной ORBIS_REGISTRY.\n"
    "Пример:\n"
    "  orbis addon register build/src/module/libZuzivEroza.so\n"
    "  orbis addon list\n";

} // namespace orbis::CliTexts
