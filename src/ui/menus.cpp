// The menus of the main window: their items in three languages, rewritten when the language
// changes, and their enabled and checked states after every change of what runs or is shown.
#include "ui/main_window.h"
#include "ui/menu_commands.h"
#include "ui/problem_search.h"
#include "ui/shell_commands.h"
#include "ui/window_state.h"

#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/variant.h"
#include "search/engine_control.h"
#include "solving/options_file.h"
#include "solving/solving_window.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

namespace {

// The nine titles of the menu bar fit the window's width in every language: the toolkit's theme
// pads each title by 8 pixels on either side, with which the Polish and Ukrainian titles would
// widen the window past what it paints, by 67 and 74 pixels.
void NarrowMenuBarTitles(wxMenuBar& bar)
{
    // The pointer doubles as a once-only flag. The provider is added to the whole screen, not to
    // this one bar, so any later menu bar is already covered and a second call has nothing to do.
    // The provider's reference is kept for the life of the process.
    static GtkCssProvider* narrow = nullptr;
    if (narrow)
        return;
    narrow = gtk_css_provider_new();
    // Going from 8 to 3 pixels on either side saves 10 per title, so nine titles give back 90
    // pixels, more than the 67 and 74 needed. The ">" keeps the rule to direct children of the
    // menu bar, so the items inside the drop-down menus keep the theme's padding. The length -1
    // means the text ends at its zero.
    gtk_css_provider_load_from_data(narrow, "menubar > menuitem { padding-left: 3px; padding-right: 3px; }", -1, nullptr);
    // Above the theme's rules, below the user's own.
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(bar.GetHandle()), GTK_STYLE_PROVIDER(narrow),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// These negative markers share m_nId with the real command ids, so no command may take one of the
// values -1 to -4.
constexpr int MENU_BAR = -1;       // a menu-bar title; m_nPosition says which
constexpr int MENU_SEPARATOR = -2;
// A submenu runs from this row to its SUBMENU_END. Submenus cannot be nested, because
// CreateMainMenuBar remembers a single parent menu.
constexpr int SUBMENU_BEGIN = -3;  // a submenu title at m_nPosition of its menu
constexpr int SUBMENU_END = -4;

// One row of the menu table. The order of the rows is the layout of the menus, and m_nId tells
// whether a row is a command or one of the structural markers above.
struct TMenuItemText {
    int m_nId;
    // For MENU_BAR this is the index of the title in the bar, for SUBMENU_BEGIN the index of the
    // submenu's entry within its menu, with separators counted. "Processor affinity" has 6: five
    // priority items take 0 to 4 and the separator takes 5. In the other rows it is 0 and is not
    // read, since commands are found by id.
    int m_nPosition;
    // The three texts are null in separator and submenu-end rows. An ampersand marks the letter
    // underlined for the keyboard, and what follows a tab describes the key or mouse button.
    const wchar_t* m_szPolish;
    const wchar_t* m_szEnglish;
    const wchar_t* m_szUkrainian;
};

#define BAR(pos, pl, en, uk) {MENU_BAR, pos, pl, en, uk}
#define SEP {MENU_SEPARATOR, 0, nullptr, nullptr, nullptr}
#define ITEM(id, pl, en, uk) {id, 0, pl, en, uk}
// For texts that are alike in all languages, so that PickText needs no special case for them.
#define SAME(id, text) {id, 0, text, text, text}

// The single source for building the menus, rewriting them and looking up their texts. It must
// begin with a BAR row, since the rows after it go into the menu that row opens. The BAR numbers
// must follow the order of the BAR rows: building appends by order, while rewriting addresses by
// number. Adding or removing a row before a submenu means changing that submenu's number as well.
// The extra Help item is added by the fixed position 7, so moving Help needs a change there too.
const TMenuItemText MAIN_MENU[] = {
    BAR(0, L"&Plik", L"&File", L"Ф&айл"),
    ITEM(CMD_NEW_FILE, L"&Nowy plik", L"&New file", L"&Новий файл"),
    ITEM(CMD_OPEN_DEFAULT_FILE, L"&Otwórz plik domyślny (myChessProblems.cp)", L"&Open defaulf file (myChessProblems.cp)", L"&Відкрити типовий файл (myChessProblems.cp)"),
    ITEM(CMD_OPEN_SAMPLE_FILE, L"Otwórz &przykładowe kompozycje (&sample_problems.cp)", L"&Open sample compositions (&sample_problems.cp)", L"Відкрити &приклади композицій (&sample_problems.cp)"),
    ITEM(CMD_OPEN_FILE, L"Otwórz plik z problemami (.cp) ...\tCtrl+O", L"Open file with chess problems (.cp) ...\tCtrl+O", L"Відкрити файл з проблемами (.cp) ...\tCtrl+O"),
    ITEM(CMD_SAVE_CHANGES, L"&Zapisz zmiany\tCtrl+S", L"&Save changes\tCtrl + S", L"&Зберегти зміни\tCtrl+S"),
    ITEM(CMD_SAVE_AS, L"Zapisz &jako...", L"Save &as...", L"Зберегти &як..."),
    SEP,
    ITEM(CMD_APPEND_PROBLEMS_FROM_FILE, L"&Dołącz problemy z innego pliku .cp...", L"&Append problems from another .cp file...", L"&Додати проблеми з іншого файлу .cp..."),
    ITEM(CMD_REMOVE_PROBLEMS_FOUND_IN_FILE, L"&Usuń problemy obecne w innym pliku .cp...", L"&Remove problems that are present in another .cp file...", L"&Видалити проблеми, присутні в іншому файлі .cp..."),
    SEP,
    ITEM(CMD_EXIT, L"&Koniec", L"E&xit", L"В&ихід"),

    BAR(1, L"Po&zycja", L"&Position", L"Позиція"),
    ITEM(CMD_COPY, L"Kopiuj\tCtrl+C", L"Copy\tCtrl+C", L"Копіювати\tCtrl+C"),
    ITEM(CMD_COPY_WITHOUT_VARIANTS, L"Kopiuj bez wariantów", L"Copy without variants", L"Копіювати без варіантів"),
    ITEM(CMD_COPY_WITHOUT_VARIANTS_OR_TAGS, L"Kopiuj bez wariantów i tagów", L"Copy without variants or tags", L"Копіювати без варіантів і міток"),
    ITEM(CMD_COPY_FEN, L"Kopiuj kod FEN pozycji\tCtrl+Shift+C", L"Copy FEN code of position\tCtrl+Shift+C", L"Копіювати код FEN позиції\tCtrl+Shift+C"),
    ITEM(CMD_COPY_FULL_FEN, L"Kopiuj pełny kod FEN pozycji", L"Copy full FEN code of position", L"Копіювати повний код FEN позиції"),
    ITEM(CMD_PASTE, L"Wklej (pozycję/FEN/ruchy)\tCtrl+V", L"Paste (position/FEN/moves)\tCtrl+V", L"Вставити (позицію/FEN/ходи)\tCtrl+V"),
    ITEM(CMD_PASTE_MIRRORED, L"Wklej jako lustrzane odbicie", L"Paste as mirror", L"Вставити дзеркально"),
    SEP,
    ITEM(CMD_ROTATE_POSITION, L"Obróć pozycję o 90°", L"Rotate position 90°", L"Повернути позицію на 90°"),
    ITEM(CMD_SWAP_COLOURS, L"Zamień białe i czarne", L"Swap black and white", L"Поміняти білі й чорні"),
    ITEM(CMD_SHIFT_POSITION_LEFT, L"Przesuń pozycję w lewo\tCtrl+L", L"Shift position left\tCtrl+L", L"Зсунути позицію вліво\tCtrl+L"),
    ITEM(CMD_SHIFT_POSITION_RIGHT, L"Przesuń pozycję w prawo\tCtrl+R", L"Shift position right\tCtrl+R", L"Зсунути позицію вправо\tCtrl+R"),
    ITEM(CMD_SHIFT_POSITION_UP, L"Przesuń pozycję w górę\tCtrl+U", L"Shift position up\tCtrl+U", L"Зсунути позицію вгору\tCtrl+U"),
    ITEM(CMD_SHIFT_POSITION_DOWN, L"Przesuń pozycję w dół\tCtrl+D", L"Shift position down\tCtrl+D", L"Зсунути позицію вниз\tCtrl+D"),
    SEP,
    ITEM(CMD_COPY_MOVES_SHORT, L"Kopiuj ruchy - notacja skrócona", L"Copy moves - short notation", L"Копіювати ходи - коротка нотація"),
    ITEM(CMD_COPY_MOVES_FULL, L"Kopiuj ruchy - notacja pełna", L"Copy moves - full notation", L"Копіювати ходи - повна нотація"),
    ITEM(CMD_COPY_VARIANTS_SHORT, L"Kopiuj warianty - notacja skrócona", L"Copy variants - short notation", L"Копіювати варіанти - коротка нотація"),
    ITEM(CMD_COPY_VARIANTS_FULL, L"Kopiuj warianty - notacja pełna", L"Copy variants - full notation", L"Копіювати варіанти - повна нотація"),
    SEP,
    ITEM(CMD_TOGGLE_SETUP_MODE, L"Włącz/wyłącz tryb ustawiania pozycji", L"Switch on/off position setting mode", L"Увімкнути/вимкнути режим розстановки позиції"),
    ITEM(CMD_INCREASE_STIPULATION, L"Zwiększ liczbę ruchów (#n)\tKliknij strzałkę w górę", L"Increase stipulation (#n)\tClick arrow up", L"Збільшити умову (#n)\tКлацніть стрілку вгору"),
    ITEM(CMD_DECREASE_STIPULATION, L"Zmniejsz liczbę ruchów (#n)\tKliknij strzałkę w dół", L"Decrease stipulation (#n)\tClick arrow down", L"Зменшити умову (#n)\tКлацніть стрілку вниз"),
    ITEM(CMD_INCREASE_STIPULATION_BY_10, L"Zwiększ liczbę ruchów (#n) o 10\tPrawy klik strzałki w górę", L"Increase stipulation (#n) by 10\tRight click arrow up", L"Збільшити умову (#n) на 10\tПравий клік стрілки вгору"),
    ITEM(CMD_DECREASE_STIPULATION_BY_10, L"Zmniejsz liczbę ruchów (#n) o 10\tPrawy klik strzałki w dół", L"Decrease stipulation (#n) by 10\tRight click arrow down", L"Зменшити умову (#n) на 10\tПравий клік стрілки вниз"),
    SEP,
    ITEM(CMD_UNDO_CHANGE, L"Cofnij ostatnią zmianę\tCtrl+Z", L"Undo last change\tCtrl+Z", L"Скасувати останню зміну\tCtrl+Z"),
    ITEM(CMD_REDO_CHANGE, L"Ponów ostatnią zmianę\tCtrl+Y", L"Redo last change\tCtrl+Y", L"Повторити останню зміну\tCtrl+Y"),

    BAR(2, L"P&roblem", L"P&roblem", L"Проблема"),
    {SUBMENU_BEGIN, 0, L"Typ problemu", L"Problem type", L"Тип проблеми"},
    ITEM(CMD_TYPE_DIRECT_MATE, L"Dwu-,Trzy-/Wielochodówka", L"Two-,Three-/Moremover", L"Дво-,Три-/Багатоходівка"),
    ITEM(CMD_TYPE_SELFMATE, L"Samomat", L"Selfmate", L"Самомат"),
    ITEM(CMD_TYPE_HELPMATE, L"Mat pomocniczy", L"Helpmate", L"Кооперативний мат"),
    {SUBMENU_END, 0, nullptr, nullptr, nullptr},
    SEP,
    ITEM(CMD_SOLVE, L"&Rozwiąż problem\tF5", L"&Solve problem\tF5", L"&Розв'язати проблему\tF5"),
    ITEM(CMD_FIND_ALL_SOLUTIONS, L"Znajdź wszystkie rozwiązania(prawy przycisk myszy)\tShift+F5", L"Find &all solutions(right click on Start button)\tShift+F5", L"Знайти &всі рішення (правий клік на кнопці Старт)\tShift+F5"),
    ITEM(CMD_BLACK_DEFENCE, L"Znajdź najlepszą obronę &czarnych\tF5", L"Find best defence for &black\tF5", L"Знайти найкращий захист &чорних\tF5"),
    ITEM(CMD_BLACK_DEFENCE_THOROUGH, L"Znajdź najlepszą obronę czarnych - dokładniejsze &szukanie\tprawy przycisk myszy", L"Find best defence for black - more &thorough search\tright mouseclick", L"Знайти найкращий захист чорних - &ретельніший пошук\tправий клік"),
    ITEM(CMD_STOP_SOLVING, L"&Zatrzymaj rozwiązywanie", L"&Stop solving", L"&Зупинити розв'язування"),
    ITEM(CMD_SOLVE_AND_SHOW_MAIN_LINE, L"Rozwiąż i pokaż cały główny &wariant\tAlt+F5 lub środkowy przycisk", L"Solve and show whole main &variant\tAlt+F5 or middle-click", L"Розв'язати й показати весь головний &варіант\tAlt+F5 або середня кнопка"),
    ITEM(CMD_PAUSE_SOLVING, L"&Wstrzymaj (prawy przycisk)", L"&Pause (right click)", L"&Пауза (правий клік)"),
    ITEM(CMD_PAUSE_ONE_THREAD, L"&Wstrzymaj jeden wątek (prawy przycisk + ctrl)", L"&Pause one thread (right click + ctrl)", L"&Пауза одного потоку (правий клік + ctrl)"),
    ITEM(CMD_RESUME_SOLVING, L"&Wznów rozwiązywanie", L"&Resume solving", L"&Продовжити розв'язування"),
    SEP,
    ITEM(CMD_MOVE_BACK, L"&Cofnij ruch", L"&Move back", L"&Хід назад"),
    ITEM(CMD_REDO_MOVE, L"&Ponów ruch", L"Re&do move", L"&Повторити хід"),
    ITEM(CMD_EDIT_MOVE_COMMENT, L"Dodaj/edytuj &komentarz do ostatniego ruchu\tprawy przycisk myszy", L"Add/edit &comment to last move\tright mouseclick", L"Додати/змінити &коментар до останнього ходу\tправий клік"),
    SEP,
    ITEM(CMD_NEXT_PROBLEM, L"&Następny problem\tCtrl+Shift+Strzałka w prawo", L"&Next problem\tCtrl+Shift+Right arrow", L"&Наступна проблема\tCtrl+Shift+Стрілка вправо"),
    ITEM(CMD_PREVIOUS_PROBLEM, L"&Poprzedni problem\tStrzałka w lewo", L"&Previous problem\tLeft arrow", L"&Попередня проблема\tСтрілка вліво"),
    ITEM(CMD_NEW_PROBLEM, L"N&owy problem\tCtrl+N", L"&New problem\tCtrl+N", L"Н&ова проблема\tCtrl+N"),
    ITEM(CMD_FIRST_PROBLEM, L"Idź do &pierwszego problemu\tCtrl+Home", L"Go to &first problem\tCtrl+Home", L"Перейти до &першої проблеми\tCtrl+Home"),
    ITEM(CMD_LAST_PROBLEM, L"Idź do &ostatniego problemu\tCtrl+End", L"Go to &last problem\tCtrl+End", L"Перейти до &останньої проблеми\tCtrl+End"),
    SEP,
    ITEM(CMD_HISTORY_BACK, L"Idź do poprzednio oglądanego problemu\tCtrl Minus", L"Go to previously viewed problem\tCtrl Minus", L"Перейти до попередньо переглянутої проблеми\tCtrl Minus"),
    ITEM(CMD_HISTORY_FORWARD, L"Powrót z Ctrl-Minus\tCtrl Plus", L"Return from Ctrl-Minus\tCtrl Plus", L"Повернутися з Ctrl-Minus\tCtrl Plus"),
    SEP,
    ITEM(CMD_ADD_TAG, L"Dodaj tag do problemu...\tCtrl+T", L"Add tag to the problem...\tCtrl+T", L"Додати мітку до проблеми...\tCtrl+T"),
    ITEM(CMD_REMOVE_TAG, L"Usuń tag z bieżącego problemu...\tCtrl+Shift+T", L"Remove tag from current problem...\tCtrl+Shift+T", L"Видалити мітку з поточної проблеми...\tCtrl+Shift+T"),
    ITEM(CMD_APPEND_TAGS_FROM_FILE, L"Dołącz zestaw tagów z innego pliku .cp...", L"Append set of tags from other .cp file...", L"Додати набір міток з іншого файлу .cp..."),
    SEP,
    ITEM(CMD_FIND_PROBLEM, L"Znajdź problem...\tCtrl+F", L"Find problem...\tCtrl+F", L"Знайти проблему...\tCtrl+F"),
    ITEM(CMD_FIND_NEXT, L"Znajdź następny\tF3", L"Find next\tF3", L"Знайти наступну\tF3"),
    ITEM(CMD_FIND_PREVIOUS, L"Znajdź poprzedni\tShift+F3", L"Find previous\tShift+F3", L"Знайти попередню\tShift+F3"),
    ITEM(CMD_SELECT_PROBLEM_NUMBER, L"Wybierz numer problemu...\tCtrl+G", L"Select problem number...\tCtrl+G", L"Вибрати номер проблеми...\tCtrl+G"),
    ITEM(CMD_SELECT_PROBLEM_FROM_LIST, L"Wybierz problem z listy...\tCtrl+Shift+G", L"Select problem from list...\tCtrl+Shift+G", L"Вибрати проблему зі списку...\tCtrl+Shift+G"),
    ITEM(CMD_FIND_SIMILAR_POSITIONS, L"Znajdź podobne pozycje", L"Find similar positions", L"Знайти подібні позиції"),

    BAR(3, L"&Widok", L"&View", L"Вид"),
    ITEM(CMD_ROTATE_BOARD_VIEW, L"&Obróć widok szachownicy", L"&Rotate chessboard view", L"&Повернути шахівницю"),
    ITEM(CMD_TOGGLE_PROGRESS_AREA, L"&Powiększ/zmniejsz obszar informacji o postępie", L"&Enlarge/minimize progress information area", L"&Збільшити/зменшити область інформації про хід пошуку"),

    BAR(4, L"W&ariant", L"Var&iant", L"Варіант"),
    ITEM(CMD_SAVE_MAIN_VARIANT, L"Zapisz ruchy jako wariant główny", L"Save moves as main variant", L"Зберегти ходи як головний варіант"),
    ITEM(CMD_SAVE_VARIANT, L"Zapisz ruchy jako wariant...", L"Save moves as variant...", L"Зберегти ходи як варіант..."),
    SEP,
    ITEM(CMD_SHOW_MAIN_VARIANT, L"Pokaż wariant główny", L"Show main variant", L"Показати головний варіант"),
    ITEM(CMD_SHOW_VARIANT, L"Pokaż wariant...", L"Show variant...", L"Показати варіант..."),
    SEP,
    ITEM(CMD_ANIMATE_MAIN_VARIANT, L"Animuj wariant główny", L"Animate main variant", L"Анімувати головний варіант"),
    ITEM(CMD_ANIMATE_VARIANT, L"Animuj wariant...", L"Animate variant...", L"Анімувати варіант..."),
    ITEM(CMD_STOP_VARIANT_ANIMATION, L"Zatrzymaj animację wariantu", L"Stop variant animation", L"Зупинити анімацію варіанту"),
    SEP,
    ITEM(CMD_REMOVE_VARIANT, L"Usuń wariant...", L"Remove variant...", L"Видалити варіант..."),

    BAR(5, L"&Zaawansowane", L"&Advanced", L"Додатково"),
    ITEM(CMD_SELECT_HEURISTICS_AND_SOLVE, L"Wybierz &heurystyki i znajdź rozwiązanie\tCtrl+F5", L"Select &heuristics and find solution\tCtrl+F5", L"Вибрати &евристики й знайти рішення\tCtrl+F5"),
    ITEM(CMD_SELECT_HEURISTICS_AND_FIND_ALL, L"Wybierz &heurystyki i znajdź wszystkie rozwiązania\tShift+Ctrl+F5", L"Select &heuristics and find all solutions\tShift+Ctrl+F5", L"Вибрати &евристики й знайти всі рішення\tShift+Ctrl+F5"),
    ITEM(CMD_SORT_INDICATIONS, L"Wskazówki &sortowania...\tCtrl+W", L"Sort &indications...\tCtrl+W", L"Вказівки &сортування...\tCtrl+W"),
    SEP,
    ITEM(CMD_OPTIONS, L"&Opcje", L"&Options", L"&Параметри"),
    SEP,
    ITEM(CMD_SAVE_TEMP_REGISTER, L"Zapisz rejestr tymczasowy bieżącego problemu", L"Save temporary register of current problem", L"Зберегти тимчасовий реєстр поточної проблеми"),
    ITEM(CMD_SAVE_TEMP_REGISTER_AS, L"Zapisz rejestr tymczasowy bieżącego problemu jako...", L"Save temporary register of current problem as...", L"Зберегти тимчасовий реєстр поточної проблеми як..."),
    ITEM(CMD_READ_TEMP_REGISTER, L"Wczytaj rejestr tymczasowy bieżącego problemu z pliku domyślnego", L"Read temporary register of current problem from default file", L"Прочитати тимчасовий реєстр поточної проблеми з типового файлу"),
    ITEM(CMD_READ_TEMP_REGISTER_FROM_FILE, L"Wczytaj rejestr tymczasowy z pliku...", L"Read temporary register from file...", L"Прочитати тимчасовий реєстр з файлу..."),
    ITEM(CMD_CLEAR_TEMP_REGISTER, L"Wyczyść rejestr tymczasowy bieżącego problemu", L"Clear temporary register of current problem", L"Очистити тимчасовий реєстр поточної проблеми"),
    SEP,
    ITEM(CMD_SKIP_MOVE, L"Pomiń analizę bieżącego ruchu i przejdź do &następnego", L"Skip analysis of current move and go to the &next one", L"Пропустити аналіз поточного ходу й перейти до &наступного"),
    ITEM(CMD_SHOW_POSITION_ID, L"Wyświetl &id bieżącej pozycji i skopiuj do schowka", L"Display &id of current position and copy it to clipboard", L"Показати &id поточної позиції й скопіювати в буфер"),
    SEP,
    ITEM(CMD_REGRESSION_TEST, L"Uruchom test regresyjny (rozwiąż wszystkie problemy w bieżącym pliku)", L"Run regression test (solve all problems in the current file)", L"Запустити регресійний тест (розв'язати всі проблеми поточного файлу)"),
    ITEM(CMD_QUICK_REGRESSION_TEST, L"Uruchom szybki test regresyjny (każdy problem nie dłużej niż 64 sek.)", L"Run quick regression test (solve single problem for no longer than 64 sec.)", L"Запустити швидкий регресійний тест (кожна проблема не довше 64 сек.)"),
    SEP,
    ITEM(CMD_GLOBAL_REGISTER_STATUS, L"Wyświetl bieżący stan rejestru globalnego (dane w pamięci)", L"Display current status of global register (precalculated data in memory)", L"Показати поточний стан глобального реєстру (дані в пам'яті)"),
    ITEM(CMD_VERIFY_DATA_FILES, L"Weryfikuj pliki danych prekalkulowanych (rejestr globalny) na dysku", L"Verify files of precalulcated data (global register) on disk", L"Перевірити файли попередньо обчислених даних (глобальний реєстр) на диску"),
    ITEM(CMD_VERIFY_DATA_FILES_FROM_TYPE, L"Weryfikuj pliki danych prekalkulowanych - od bieżącego typu pozycji", L"Verify files of precalulcated data on disk - resume from cur.pos.type", L"Перевірити файли попередньо обчислених даних - з поточного типу позиції"),
    ITEM(CMD_MAX_MATE_NEXT_POSITION, L"Pokaż &maks. #n dla pozycji tego typu + następna pozycja\tCtrl+M", L"Show &max #n for positions of this type + next position\tCtrl+M", L"Показати &макс. #n для позицій цього типу + наступна позиція\tCtrl+M"),
    // Ctrl+M is the next position's key; the previous one takes Shift as well.
    ITEM(CMD_MAX_MATE_PREVIOUS_POSITION, L"Pokaż maks. #n dla pozycji tego typu - poprzednia pozycja\tShift+Ctrl+M", L"Show max #n for positions of this type - previous position\tShift+Ctrl+M", L"Показати макс. #n для позицій цього типу - попередня позиція\tShift+Ctrl+M"),
    ITEM(CMD_POSITION_INFORMATION, L"&Informacje o pozycji\tCtrl+I", L"&Information about position\tCtrl+I", L"&Інформація про позицію\tCtrl+I"),
    ITEM(CMD_PASTE_POSITION_BY_INDEX, L"Wklej pozycję tego typu wg indeksu", L"Paste position of this type by index", L"Вставити позицію цього типу за індексом"),
    ITEM(CMD_PREVIOUS_POSITION_OF_TYPE, L"Poprzednia pozycja tego typu\tShift+Ctrl+P", L"Previous position of this type\tShift+Ctrl+P", L"Попередня позиція цього типу\tShift+Ctrl+P"),
    ITEM(CMD_NEXT_POSITION_OF_TYPE, L"Następna pozycja tego typu\tShift+Ctrl+N", L"Next position of this type\tShift+Ctrl+N", L"Наступна позиція цього типу\tShift+Ctrl+N"),
    SEP,
    ITEM(CMD_VERIFY_GENERATED_DATA, L"Weryfikuj poprawność wygenerowanych danych (Nalimov) dla tego typu pozycji", L"Verify correctness of generated precalculated data (Nalimov) for this position type", L"Перевірити правильність згенерованих даних (Nalimov) для цього типу позиції"),
    ITEM(CMD_VERIFY_PARTIAL_DATA, L"Weryfikuj poprawność częściowo wygenerowanych danych dla tego typu pozycji", L"Verify correctness of partially generated precalculated data for this position type", L"Перевірити правильність частково згенерованих даних для цього типу позиції"),
    SEP,
    ITEM(CMD_PRECALCULATE_DATA, L"&Prekalkuluj dane (tablice Nalimova) dla tego typu pozycji", L"&Precalculate data (Nalimov tablebases) for this position type", L"&Попередньо обчислити дані (таблиці Налімова) для цього типу позиції"),
    SEP,
    ITEM(CMD_CHECK_FEN_CODES_OF_FILE, L"Sprawdź, czy kody FEN z wybranego pliku (dowolny format tekstowy) są w bieżącym pliku...", L"Check if FEN codes from selected file (any text format) exist in the current file...", L"Перевірити, чи є коди FEN з вибраного файлу (будь-який текстовий формат) у поточному файлі..."),

    BAR(6, L"Priory&tet", L"Priori&ty", L"Пріоритет"),
    ITEM(CMD_PRIORITY_HIGH, L"&Wysoki", L"&High", L"&Високий"),
    ITEM(CMD_PRIORITY_ABOVE_NORMAL, L"&Powyżej normalnego", L"&Above normal", L"&Вище звичайного"),
    ITEM(CMD_PRIORITY_NORMAL, L"&Normalny", L"&Normal", L"&Звичайний"),
    ITEM(CMD_PRIORITY_BELOW_NORMAL, L"P&oniżej normalnego (zalecany)", L"&Below normal (recommended)", L"&Нижче звичайного (рекомендовано)"),
    ITEM(CMD_PRIORITY_LOW, L"Ni&ski", L"&Low", L"Н&изький"),
    SEP,
    {SUBMENU_BEGIN, 6, L"Koligacja &procesorów", L"Processor &affinity", L"Прив'язка до &процесорів"},
    SAME(CMD_PROCESSOR_FIRST, L"Procesor 0"),
    {SUBMENU_END, 0, nullptr, nullptr, nullptr},

    BAR(7, L"&Pomoc", L"&Help", L"Поміч"),
    ITEM(CMD_OPEN_MANUAL, L"Otwórz &instrukcję (szybki start)", L"Open &manual (quick start)", L"Відкрити &посібник (швидкий старт)"),
    ITEM(CMD_OPEN_README, L"&Otwórz readme.txt", L"&Open readme.txt", L"&Відкрити readme.txt"),
    ITEM(CMD_ABOUT, L"&O programie", L"&About", L"&Про програму"),
    SEP,
    ITEM(CMD_THREADS_NOTE, L"&Wątki...", L"&Threads...", L"&Потоки..."),

    BAR(8, L"&Language/Język/Mова", L"&Language/Język/Mова", L"&Language/Język/Mова"),
    SAME(CMD_LANGUAGE_POLISH, L"&Polski"),
    SAME(CMD_LANGUAGE_ENGLISH, L"&English"),
    SAME(CMD_LANGUAGE_UKRAINIAN, L"Українськ&а"),
};

// Items that carry a check mark.
bool IsCheckItem(int id)
{
    // The tests by range rely on the ids of each group being consecutive and in the order used
    // here. The processor range is half open: CMD_PROCESSOR_END itself is outside it. An item
    // whose mark is set later must be covered here, because the toolkit accepts Check only on
    // items created as checkable.
    return (id >= CMD_TYPE_DIRECT_MATE && id <= CMD_TYPE_HELPMATE) || (id >= CMD_PRIORITY_HIGH && id <= CMD_PRIORITY_LOW) ||
           (id >= CMD_LANGUAGE_POLISH && id <= CMD_LANGUAGE_UKRAINIAN) || (id >= CMD_PROCESSOR_FIRST && id < CMD_PROCESSOR_END);
}

// The language that BuildLocalizedMenus last applied, in the numbering of LanguageId. It starts at
// 0, Polish, so with any other language in force the first rebuild takes the path of a language
// change, which writes the option and renames the main variants.
int g_nAppliedLanguageId = 0;
// Asks for one full pass over the texts even when the language has not changed. It is set again
// whenever a new menu bar is created and cleared by the pass itself.
bool g_bRebuildMenus = true;

// 0 gives Polish, 2 Ukrainian and any other number English, so an unexpected language number still
// yields readable menus. The result is null for rows without text, which the callers that walk the
// table leave out by their switch.
const wchar_t* PickText(const TMenuItemText& item, int language)
{
    return language == 0 ? item.m_szPolish : language == 2 ? item.m_szUkrainian : item.m_szEnglish;
}

} // namespace

// Turns a table text into a label: "&Save changes\tCtrl + S" becomes "&Save changes    Ctrl + S",
// with four spaces in place of the tab. The ampersand stays, so the underlined letter still works.
// A text without a tab comes back unchanged, and only the first tab is replaced.
std::wstring MenuLabelForToolkit(const std::wstring& text)
{
    // The text after the tab names the keys for the reader; the toolkit would parse it as an
    // accelerator of its own, so the keys stay in the accelerator table alone.
    std::wstring label = text;
    const size_t tab = label.find(L'\t');
    if (tab != std::wstring::npos)
        label.replace(tab, 1, L"    ");
    return label;
}

// Builds the bar in one pass over MAIN_MENU, with the variable menu naming the menu that receives
// the next row. The bar is returned without being attached to a window, so that step is left to
// the caller; BuildLocalizedMenus and the state queries reach it only through the window's
// GetMenuBar.
wxMenuBar* CreateMainMenuBar()
{
    auto* bar = new wxMenuBar();
    NarrowMenuBarTitles(*bar);
    const int language = g_ProgramOptions.LanguageId;
    // Null until the first MENU_BAR row, which is why no other kind of row may come before it.
    wxMenu* menu = nullptr;
    // Holds the enclosing menu between SUBMENU_BEGIN and SUBMENU_END, and is null outside a
    // submenu.
    wxMenu* parent = nullptr;
    const wchar_t* submenuTitle = nullptr;
    for (const TMenuItemText& item : MAIN_MENU) {
        switch (item.m_nId) {
        case MENU_BAR:
            // The menu is handed to the bar while still empty. The bar owns it from then on, and
            // the following rows fill it through the pointer kept here.
            menu = new wxMenu();
            bar->Append(menu, PickText(item, language));
            break;
        case MENU_SEPARATOR:
            menu->AppendSeparator();
            break;
        // Opens a new menu as the target without attaching it yet. The title is kept aside until
        // the end row; it points to a literal of the table, so it stays valid.
        case SUBMENU_BEGIN:
            parent = menu;
            menu = new wxMenu();
            submenuTitle = PickText(item, language);
            break;
        case SUBMENU_END:
            // The filled submenu goes to the end of its parent, so its place there equals the
            // number of items already added. That number has to agree with m_nPosition, by which
            // BuildLocalizedMenus finds the title again. Afterwards the parent is the target once
            // more.
            parent->AppendSubMenu(menu, submenuTitle);
            menu = parent;
            parent = nullptr;
            break;
        default:
            // Whether an item can carry a mark is settled at its creation, so the choice has to be
            // made here and not when the mark is first set.
            if (IsCheckItem(item.m_nId))
                menu->AppendCheckItem(item.m_nId, MenuLabelForToolkit(PickText(item, language)));
            else
                menu->Append(item.m_nId, MenuLabelForToolkit(PickText(item, language)));
            break;
        }
    }
    // The extra Help item of the customized version, asked for by holding Ctrl and Shift while
    // the program starts; its text is the same in every language.
    if (g_ProgramOptions.CustomizedVersion && wxGetKeyState(WXK_CONTROL) && wxGetKeyState(WXK_SHIFT))
        bar->GetMenu(7)->Append(CMD_NEW_PROBLEM_FROM_INITIAL_POSITION, MenuLabelForToolkit(L"&Bonus dla trzecioklasistów :)"));
    // Built in the language in force; the first refresh rewrites it all the same.
    g_bRebuildMenus = true;
    return bar;
}

// Brings the texts of the bar in line with LanguageId. UpdateMenusAndButtons calls it at each
// refresh, so the usual case ends early, after the language marks; the full pass runs after a
// change of language or for a newly built bar. That pass also enables the items it rewrites, so
// the enabled states have to be worked out after it.
void BuildLocalizedMenus()
{
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    wxMenuBar* bar = window ? window->GetMenuBar() : nullptr;
    if (!bar)
        return;
    const int language = g_ProgramOptions.LanguageId;
    // Done before the early return on purpose. Clicking a check item makes the toolkit flip its
    // mark, so choosing the language already in force would otherwise leave it unmarked. The
    // mapping agrees with PickText: a number other than 0 or 2 marks English.
    for (int id = CMD_LANGUAGE_POLISH; id <= CMD_LANGUAGE_UKRAINIAN; ++id)
        if (wxMenuItem* item = bar->FindItem(id))
            item->Check(id - CMD_LANGUAGE_POLISH == (language == 0 ? 0 : language == 2 ? 2 : 1));
    // Both conditions are needed: a new bar in an unchanged language still needs its first pass,
    // and a changed language needs one in an old bar.
    if (language == g_nAppliedLanguageId && !g_bRebuildMenus)
        return;
    g_bRebuildMenus = false;
    // A pass made just for a new menu bar does not come in here, so it neither writes the option
    // file nor touches the variants.
    if (language != g_nAppliedLanguageId) {
        g_nAppliedLanguageId = language;
        // Only the language: settings applied in the options dialog without saving stay unsaved.
        WriteProgramOption("LanguageId", std::to_string(language));
        // The main variant goes by the name of the new language, in the shown problem's saved
        // state too: a renaming alone is no change, and the user's own changes stay changes.
        RenameSavedMainVariant(language);
        // All problems of the collection are renamed, not just the shown one.
        // UpdateMenusAndButtons looks for the main variant under its name in the language in
        // force, so a problem left with the old name would have its commands for showing and
        // animating the main variant disabled.
        for (auto& [number, problem] : g_ProblemCollection.m_mapProblems)
            RenameMainVariantForLanguage(problem->m_mapVariants, language);
        InvalidateMainWindow();
    }
    int submenuPosition = -1;
    // Here the variable stays on the top-level menu, even within a submenu. Items inside a submenu
    // need no pointer, because the bar's FindItem searches submenus too.
    wxMenu* menu = nullptr;
    for (const TMenuItemText& item : MAIN_MENU) {
        switch (item.m_nId) {
        case MENU_BAR:
            // Titles are addressed by the number in the table, not by counting rows, so a wrong
            // number would put the text on another menu.
            bar->SetMenuLabel(item.m_nPosition, PickText(item, language));
            menu = bar->GetMenu(item.m_nPosition);
            break;
        // A submenu's own entry has no command id in the table, so it can be reached only by its
        // position in the menu.
        case SUBMENU_BEGIN:
            submenuPosition = item.m_nPosition;
            // A position beyond the menu's items is passed over, leaving the old title, instead of
            // asking for an item that does not exist. The test for a negative number comes first
            // because the cast would turn it into a huge one.
            if (menu && submenuPosition >= 0 && static_cast<size_t>(submenuPosition) < menu->GetMenuItemCount())
                menu->FindItemByPosition(submenuPosition)->SetItemLabel(PickText(item, language));
            break;
        case MENU_SEPARATOR:
        case SUBMENU_END:
            break;
        default:
            // This break leaves the switch, not the loop. It also passes by the Enable below, so
            // these items keep their enabled state as well as their texts.
            if ((item.m_nId >= CMD_LANGUAGE_POLISH && item.m_nId <= CMD_LANGUAGE_UKRAINIAN) ||
                (item.m_nId >= CMD_PROCESSOR_FIRST && item.m_nId < CMD_PROCESSOR_END))
                break; // the language and processor items keep their texts
            if (wxMenuItem* menuItem = bar->FindItem(item.m_nId)) {
                // Goes through the same conversion as at creation. Setting the raw text would
                // bring the tab back and let the toolkit make an accelerator of it.
                menuItem->SetItemLabel(MenuLabelForToolkit(PickText(item, language)));
                // Gives the items a common starting state. UpdateMenusAndButtons narrows it down
                // right afterwards, and an item it does not mention simply stays enabled.
                menuItem->Enable(true);
            }
            break;
        }
    }
    // Has to follow the loop, which has just enabled the skip command without looking at the
    // EnableManualEngineControl setting.
    LocalizeThreadPeekMenu();
    bar->Refresh();
}

void LocalizeThreadPeekMenu()
{
    // The thread-peek popup is made at each right click, in the language and with the setting
    // in force then: of the commands that change a running analysis by hand only the Advanced
    // menu's skip stays between uses.
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    wxMenuBar* bar = window ? window->GetMenuBar() : nullptr;
    // Without a window, a bar or the item there is nothing to change, and the function ends
    // quietly. It takes the text afresh from the table, so it can also be called apart from a full
    // rebuild.
    wxMenuItem* item = bar ? bar->FindItem(CMD_SKIP_MOVE) : nullptr;
    if (!item)
        return;
    item->SetItemLabel(MenuLabelForToolkit(GetMenuItemText(CMD_SKIP_MOVE)));
    item->Enable(g_ProgramOptions.EnableManualEngineControl);
}

// Returns the table's text as it is, with ampersand, tab and key description; a caller that passes
// it to the toolkit must send it through MenuLabelForToolkit first. An id that is not in the table
// gives an empty string. The id must be that of a command, since the separator and submenu-end
// rows have no text to make a string from.
std::wstring GetMenuItemText(int id)
{
    const int language = g_ProgramOptions.LanguageId;
    for (const TMenuItemText& item : MAIN_MENU)
        if (item.m_nId == id)
            return PickText(item, language);
    return std::wstring();
}

std::wstring GetMenuBarTitle(int position)
{
    // Both parts of the test are needed, because ordinary rows hold position 0 as well. Position 2
    // in English gives "P&roblem" with its ampersand, and a position outside 0 to 8 gives an empty
    // string.
    for (const TMenuItemText& item : MAIN_MENU)
        if (item.m_nId == MENU_BAR && item.m_nPosition == position)
            return PickText(item, g_ProgramOptions.LanguageId);
    return std::wstring();
}

// Asks the live menu bar, so the answer is as fresh as the last refresh of the states. No window,
// no bar or an unknown id all count as disabled.
bool IsMenuItemEnabled(int id)
{
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    wxMenuBar* bar = window ? window->GetMenuBar() : nullptr;
    // FindItem comes first because the toolkit's IsEnabled expects an id that the bar holds.
    return bar && bar->FindItem(id) && bar->IsEnabled(id);
}

bool IsMenuItemChecked(int id)
{
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    wxMenuBar* bar = window ? window->GetMenuBar() : nullptr;
    wxMenuItem* item = bar ? bar->FindItem(id) : nullptr;
    // IsCheckable is tested first, since the toolkit allows IsChecked only on items that can carry
    // a mark. A plain item therefore counts as unchecked.
    return item && item->IsCheckable() && item->IsChecked();
}

// A lower niceness means a higher priority. The tests run upwards and each relies on the ones
// before it: up to -10 is high, -9 to -1 above normal, 0 normal, 1 to 14 below normal, and 15 or
// more low. A niceness of -5 thus marks "Above normal", and 10 marks "Below normal".
int PriorityItemOfNiceness(int niceness)
{
    if (niceness <= -10)
        return CMD_PRIORITY_HIGH;
    if (niceness < 0)
        return CMD_PRIORITY_ABOVE_NORMAL;
    if (niceness == 0)
        return CMD_PRIORITY_NORMAL;
    if (niceness < 15)
        return CMD_PRIORITY_BELOW_NORMAL;
    return CMD_PRIORITY_LOW;
}

// Recomputes the menu states from scratch at each call, so callers need not say what has changed.
// The order matters: texts first, then the priority marks, which need no problem, then all that
// depends on the shown problem and its board.
void UpdateMenusAndButtons()
{
    // Calls made before startup is done or without a main window are dropped, not remembered, so a
    // later call has to bring the menus up to date.
    if (!g_bStartupDone.load(std::memory_order_relaxed) || !g_pMainWindow.load(std::memory_order_relaxed))
        return;
    // The toolkit's widgets may be touched only on the GUI thread. From another thread the whole
    // function is handed over, so its checks are made again there with the values of that moment.
    if (!IsGuiThread()) {
        RunOnGuiThread(UpdateMenusAndButtons);
        return;
    }
    // Must come before the states are set: a rebuild enables items, which would undo any disabling
    // done earlier.
    BuildLocalizedMenus();
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    wxMenuBar* bar = window ? window->GetMenuBar() : nullptr;
    if (!bar)
        return;
    // Exactly one of the five marks is set, as PriorityItemOfNiceness returns one item for any
    // niceness. Setting all five each time also corrects the mark that a click has flipped.
    const int priorityItem = PriorityItemOfNiceness(GetProcessNiceness());
    for (int id = CMD_PRIORITY_HIGH; id <= CMD_PRIORITY_LOW; ++id)
        bar->Check(id, id == priorityItem);

    // Without a problem or a copy of its board the function ends here, with the language and
    // priority already refreshed and the other states left as they are. The tests below read the
    // local copy, so they all judge one and the same position.
    TChessProblem* problem = GetCurrentProblem();
    TShownBoardCopy board;
    if (!problem || !CopyShownBoard(*problem, board))
        return;
    g_bToolTipsRefreshed = true;
    bar->Check(CMD_TYPE_DIRECT_MATE, problem->m_cProblemType == PROBLEM_MATE);
    bar->Check(CMD_TYPE_SELFMATE, problem->m_cProblemType == PROBLEM_SELFMATE);
    bar->Check(CMD_TYPE_HELPMATE, false);

    // The terms of the state table. A requested regression test counts as busy: it starts its
    // solves on the shown problem itself.
    const bool B = IsCurrentProblemBeingSolved() || g_bRegressionRequested.load();
    // True when nothing is being solved and the board is not at its start, so there are moves to
    // copy or take back. Since B is built in, a false value does not by itself mean the starting
    // position; together with idle it does, and CMD_FIND_ALL_SOLUTIONS uses it that way.
    const bool M = !B && !board.m_bStartBoard;
    const bool R = !B && board.m_bRedoMoves;
    const bool W = board.IsWhiteToMove();
    const bool Z = board.m_shPliesLeft == 0;
    // True once the plies left differ from those at the root: 4 left of 5 gives true, 5 of 5
    // false. Unlike M it does not look at B, so each use adds its own test for a running solve.
    const bool E = board.m_shPliesLeft != board.m_shPliesAtRoot;
    const TEngineStateView state = TEngineStateView::Read(*problem);
    // A wait of the whole solve, told by thread -1; a wait that names a thread, say 2, leaves this
    // false. It decides between pausing and resuming: with B true and no replay or animation, P
    // false enables CMD_PAUSE_SOLVING and disables CMD_RESUME_SOLVING, and P true does the
    // reverse.
    const bool P = state.m_cState == SCHEDULER_WAIT && state.m_nThread == -1;
    // -1 stands for no peeked thread. Pausing one thread needs a peeked one.
    const bool T = g_nPeekedThread != -1;
    const bool C = IsCurrentProblemModified();
    // The main-line replay: 0 off, 1 running, 2 paused.
    const uint8_t L = g_cMainLineReplayState;
    // A variant presented move by move plays on the shown board as a solve would.
    const uint8_t A = g_cVariantAnimationState;
    // Stricter than !B: a main-line replay or a variant animation also occupies the board, and a
    // paused one, with state 2, counts just as a running one does.
    const bool idle = !B && L == 0 && A == 0;
    const bool hasVariants = !problem->m_mapVariants.empty();

    // The lookup comes first because the toolkit's Enable expects an id that the bar holds. An id
    // missing from the bar is thus skipped.
    auto set = [bar](int id, bool bEnabled) {
        if (bar->FindItem(id))
            bar->Enable(id, bEnabled);
    };
    set(CMD_SAVE_CHANGES, C);
    // A step that touches only the description or the tags may be taken while the board is busy.
    set(CMD_UNDO_CHANGE, (idle && !g_EditUndoStack.empty()) || CanUndoWhileSolving());
    set(CMD_REDO_CHANGE, (idle && !g_EditRedoStack.empty()) || CanRedoWhileSolving());
    // These need nothing but a free board; the side to move and the plies left play no part.
    for (int id : {CMD_TOGGLE_SETUP_MODE, CMD_INCREASE_STIPULATION, CMD_DECREASE_STIPULATION, CMD_INCREASE_STIPULATION_BY_10, CMD_DECREASE_STIPULATION_BY_10, CMD_SORT_INDICATIONS, CMD_CLEAR_TEMP_REGISTER, CMD_READ_TEMP_REGISTER, CMD_READ_TEMP_REGISTER_FROM_FILE, CMD_REGRESSION_TEST, CMD_QUICK_REGRESSION_TEST, CMD_NEXT_POSITION_OF_TYPE, CMD_PREVIOUS_POSITION_OF_TYPE, CMD_VERIFY_GENERATED_DATA, CMD_VERIFY_PARTIAL_DATA, CMD_PRECALCULATE_DATA, CMD_VERIFY_DATA_FILES, CMD_VERIFY_DATA_FILES_FROM_TYPE, CMD_MAX_MATE_NEXT_POSITION, CMD_MAX_MATE_PREVIOUS_POSITION, CMD_PASTE_POSITION_BY_INDEX, CMD_POSITION_INFORMATION})
        set(id, idle);
    for (int id : {CMD_COPY_MOVES_FULL, CMD_COPY_MOVES_SHORT, CMD_MOVE_BACK})
        set(id, idle && M);
    set(CMD_REDO_MOVE, idle && R);
    set(CMD_COPY_VARIANTS_FULL, hasVariants);
    set(CMD_COPY_VARIANTS_SHORT, hasVariants);
    // CMD_SOLVE and CMD_BLACK_DEFENCE both name F5. The first needs White to move and the second
    // Black, so the two are never enabled together and the key's meaning follows the side to move.
    for (int id : {CMD_SOLVE, CMD_SELECT_HEURISTICS_AND_SOLVE, CMD_SELECT_HEURISTICS_AND_FIND_ALL})
        set(id, idle && W);
    set(CMD_FIND_ALL_SOLUTIONS, idle && W && !M);
    set(CMD_BLACK_DEFENCE, idle && !W && !Z);
    set(CMD_BLACK_DEFENCE_THOROUGH, idle && !W && !Z);
    set(CMD_SOLVE_AND_SHOW_MAIN_LINE, idle && !Z);
    // A variant presentation pauses, resumes and stops through the same commands.
    set(CMD_STOP_SOLVING, B || L != 0 || A != 0);
    set(CMD_PAUSE_SOLVING, (B || L != 0 || A != 0) && !(P || L == 2 || A == 2));
    set(CMD_RESUME_SOLVING, (P || L == 2 || A == 2) && (B || L != 0 || A != 0));
    set(CMD_PAUSE_ONE_THREAD, B && !P && T && L != 2 && A != 2);
    set(CMD_SKIP_MOVE, B);
    set(CMD_SAVE_TEMP_REGISTER, L == 0 && A == 0 && (!B || P));
    set(CMD_SAVE_TEMP_REGISTER_AS, L == 0 && A == 0 && (!B || P));
    set(CMD_EDIT_MOVE_COMMENT, idle && E);
    set(CMD_PREVIOUS_PROBLEM, g_itCurrentProblem != g_ProblemCollection.m_mapProblems.begin() &&
                 g_itCurrentProblem != g_ProblemCollection.m_mapProblems.end());
    // Also after a search that found nothing or failed: the step then says so again.
    set(CMD_FIND_NEXT, g_bFindDialogSearchMade);
    set(CMD_FIND_PREVIOUS, g_bFindDialogSearchMade);
    set(CMD_HISTORY_BACK, g_nProblemHistoryCursor > 0);
    set(CMD_HISTORY_FORWARD, g_nProblemHistoryCursor + 1 < static_cast<int32_t>(g_vProblemHistory.size()));
    // The variant commands below test B and V instead of idle, so a main-line replay does not by
    // itself disable them. Saving also needs E, since without a move made there is nothing to save
    // as a variant.
    const bool V = A != 0;
    set(CMD_SAVE_MAIN_VARIANT, !B && !V && E);
    set(CMD_SAVE_VARIANT, !B && !V && E);
    // The lookup goes by the main variant's name in the current language. It finds the variant
    // after a change of language because BuildLocalizedMenus, called above, has renamed it by
    // then.
    const bool hasMainVariant = problem->m_mapVariants.count(GetMainVariantName(g_ProgramOptions.LanguageId)) != 0;
    set(CMD_SHOW_MAIN_VARIANT, !B && !V && hasMainVariant);
    set(CMD_ANIMATE_MAIN_VARIANT, !B && !V && hasMainVariant);
    set(CMD_STOP_VARIANT_ANIMATION, V);
    // These work on a variant the user picks, so any variant will do, whether or not it is the
    // main one.
    for (int id : {CMD_SHOW_VARIANT, CMD_ANIMATE_VARIANT, CMD_REMOVE_VARIANT})
        set(id, !B && !V && hasVariants);
    UpdateAffinityCheckMarks();
    // The box is looked up by its id at each refresh, and if the window has none, both the tip and
    // the visibility are skipped.
    if (wxWindow* box = window->FindWindow(ID_SHOW_PLIES_LEFT)) {
        // Set again only when the language changed it: a new tip makes the toolkit ask again.
        const wxString tip = RemainingMovesBoxToolTip();
        if (box->GetToolTipText() != tip)
            box->SetToolTip(tip);
        // Shown while the problem is being solved, and by the definition of B also from the moment
        // a regression test is requested.
        box->Show(B);
    }
    set(CMD_TYPE_SELFMATE, false);
    set(CMD_TYPE_HELPMATE, false);
    // Repaints the window without erasing the background first, which keeps frequent refreshes
    // from flickering.
    window->Refresh(false);
}
