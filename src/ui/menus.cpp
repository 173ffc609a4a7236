// The menus of the main window: their items in three languages, rewritten when the language
// changes, and their enabled and checked states after every change of what runs or is shown.
#include "ui/main_window.h"
#include "ui/window_state.h"

#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/variant.h"
#include "search/engine_control.h"
#include "solving/options_file.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"

#include <wx/menu.h>

namespace {

constexpr int MENU_BAR = -1;       // a menu-bar title; m_nPosition says which
constexpr int MENU_SEPARATOR = -2;
constexpr int SUBMENU_BEGIN = -3;  // a submenu title at m_nPosition of its menu
constexpr int SUBMENU_END = -4;

struct TMenuItemText {
    int m_nId;
    int m_nPosition;
    const wchar_t* m_szPolish;
    const wchar_t* m_szEnglish;
    const wchar_t* m_szUkrainian;
};

#define BAR(pos, pl, en, uk) {MENU_BAR, pos, pl, en, uk}
#define SEP {MENU_SEPARATOR, 0, nullptr, nullptr, nullptr}
#define ITEM(id, pl, en, uk) {id, 0, pl, en, uk}
#define SAME(id, text) {id, 0, text, text, text}

const TMenuItemText MAIN_MENU[] = {
    BAR(0, L"&Plik", L"&File", L"Ф&айл"),
    ITEM(125, L"&Nowy plik", L"&New file", L"&Новий файл"),
    ITEM(120, L"&Otwórz plik domyślny (myChessProblems.cp)", L"&Open default file (myChessProblems.cp)", L"&Відкрити типовий файл (myChessProblems.cp)"),
    ITEM(121, L"Otwórz &przykładowe kompozycje (&sample_problems.cp)", L"&Open sample compositions (&sample_problems.cp)", L"Відкрити &приклади композицій (&sample_problems.cp)"),
    ITEM(122, L"Otwórz plik z problemami (.cp) ...\tCtrl+O", L"Open file with chess problems (.cp) ...\tCtrl+O", L"Відкрити файл з проблемами (.cp) ...\tCtrl+O"),
    ITEM(123, L"&Zapisz zmiany\tCtrl + S", L"&Save changes\tCtrl + S", L"&Зберегти зміни\tCtrl + S"),
    ITEM(124, L"Zapisz &jako...", L"Save &as...", L"Зберегти &як..."),
    SEP,
    ITEM(126, L"&Dołącz problemy z innego pliku .cp...", L"&Append problems from another .cp file...", L"&Додати проблеми з іншого файлу .cp..."),
    ITEM(128, L"&Usuń problemy obecne w innym pliku .cp...", L"&Remove problems that are present in another .cp file...", L"&Видалити проблеми, присутні в іншому файлі .cp..."),
    SEP,
    ITEM(129, L"&Koniec", L"E&xit", L"В&ихід"),

    BAR(1, L"Po&zycja", L"&Position", L"Позиція"),
    ITEM(132, L"Kopiuj\tCtrl+C", L"Copy\tCtrl+C", L"Копіювати\tCtrl+C"),
    ITEM(298, L"Kopiuj bez wariantów", L"Copy without variants", L"Копіювати без варіантів"),
    ITEM(299, L"Kopiuj bez wariantów i tagów", L"Copy without variants or tags", L"Копіювати без варіантів і міток"),
    ITEM(612, L"Kopiuj kod FEN pozycji\tCtrl+Shift+C", L"Copy FEN code of position\tCtrl+Shift+C", L"Копіювати код FEN позиції\tCtrl+Shift+C"),
    ITEM(131, L"Kopiuj pełny kod FEN pozycji", L"Copy full FEN code of position", L"Копіювати повний код FEN позиції"),
    ITEM(133, L"Wklej (pozycję/FEN/ruchy)\tCtrl+V", L"Paste (position/FEN/moves)\tCtrl+V", L"Вставити (позицію/FEN/ходи)\tCtrl+V"),
    ITEM(134, L"Wklej jako lustrzane odbicie", L"Paste as mirror", L"Вставити дзеркально"),
    SEP,
    ITEM(139, L"Obróć pozycję o 90°", L"Rotate position 90°", L"Повернути позицію на 90°"),
    ITEM(138, L"Zamień białe i czarne", L"Swap black and white", L"Поміняти білі й чорні"),
    ITEM(295, L"Przesuń pozycję w lewo\tCtrl+L", L"Shift position left\tCtrl+L", L"Зсунути позицію вліво\tCtrl+L"),
    ITEM(296, L"Przesuń pozycję w prawo\tCtrl+R", L"Shift position right\tCtrl+R", L"Зсунути позицію вправо\tCtrl+R"),
    ITEM(297, L"Przesuń pozycję w górę\tCtrl+U", L"Shift position up\tCtrl+U", L"Зсунути позицію вгору\tCtrl+U"),
    ITEM(305, L"Przesuń pozycję w dół\tCtrl+D", L"Shift position down\tCtrl+D", L"Зсунути позицію вниз\tCtrl+D"),
    SEP,
    ITEM(136, L"Kopiuj ruchy - notacja skrócona", L"Copy moves - short notation", L"Копіювати ходи - коротка нотація"),
    ITEM(135, L"Kopiuj ruchy - notacja pełna", L"Copy moves - full notation", L"Копіювати ходи - повна нотація"),
    ITEM(216, L"Kopiuj warianty - notacja skrócona", L"Copy variants - short notation", L"Копіювати варіанти - коротка нотація"),
    ITEM(214, L"Kopiuj warianty - notacja pełna", L"Copy variants - full notation", L"Копіювати варіанти - повна нотація"),
    SEP,
    ITEM(137, L"Włącz/wyłącz tryb ustawiania pozycji", L"Switch on/off position setting mode", L"Увімкнути/вимкнути режим розстановки позиції"),
    ITEM(210, L"Zwiększ liczbę ruchów (#n)\tKliknij strzałkę w górę", L"Increase stipulation (#n)\tClick arrow up", L"Збільшити умову (#n)\tКлацніть стрілку вгору"),
    ITEM(211, L"Zmniejsz liczbę ruchów (#n)\tKliknij strzałkę w dół", L"Decrease stipulation (#n)\tClick arrow down", L"Зменшити умову (#n)\tКлацніть стрілку вниз"),
    ITEM(212, L"Zwiększ liczbę ruchów (#n) o 10\tPrawy klik strzałki w górę", L"Increase stipulation (#n) by 10\tRight click arrow up", L"Збільшити умову (#n) на 10\tПравий клік стрілки вгору"),
    ITEM(213, L"Zmniejsz liczbę ruchów (#n) o 10\tPrawy klik strzałki w dół", L"Decrease stipulation (#n) by 10\tRight click arrow down", L"Зменшити умову (#n) на 10\tПравий клік стрілки вниз"),
    SEP,
    ITEM(208, L"Cofnij ostatnią zmianę\tCtrl+Z", L"Undo last change\tCtrl+Z", L"Скасувати останню зміну\tCtrl+Z"),
    ITEM(209, L"Ponów ostatnią zmianę\tCtrl+Y", L"Redo last change\tCtrl+Y", L"Повторити останню зміну\tCtrl+Y"),

    BAR(2, L"P&roblem", L"P&roblem", L"Проблема"),
    {SUBMENU_BEGIN, 0, L"Typ problemu", L"Problem type", L"Тип проблеми"},
    ITEM(195, L"Dwu-,Trzy-/Wielochodówka", L"Two-,Three-/Moremover", L"Дво-,Три-/Багатоходівка"),
    ITEM(196, L"Samomat", L"Selfmate", L"Самомат"),
    ITEM(197, L"Mat pomocniczy", L"Helpmate", L"Кооперативний мат"),
    {SUBMENU_END, 0, nullptr, nullptr, nullptr},
    SEP,
    ITEM(140, L"&Rozwiąż problem\tF5", L"&Solve problem\tF5", L"&Розв'язати проблему\tF5"),
    ITEM(141, L"Znajdź wszystkie rozwiązania(prawy przycisk myszy)\tShift+F5", L"Find &all solutions(right click on Start button)\tShift+F5", L"Знайти &всі рішення(правий клік на кнопці Старт)\tShift+F5"),
    ITEM(152, L"Znajdź najlepszą obronę &czarnych\tF5", L"Find best defence for &black\tF5", L"Знайти найкращий захист &чорних\tF5"),
    ITEM(153, L"Znajdź najlepszą obronę czarnych - dokładniejsze &szukanie\tprawy przycisk myszy", L"Find best defence for black - more &thorough search\tright mouseclick", L"Знайти найкращий захист чорних - &ретельніший пошук\tправий клік"),
    ITEM(142, L"&Zatrzymaj rozwiązywanie", L"&Stop solving", L"&Зупинити розв'язування"),
    ITEM(164, L"Rozwiąż i pokaż cały główny &wariant\tAlt+F5 lub środkowy przycisk", L"Solve and show whole main &variant\tAlt+F5 or middle-click", L"Розв'язати й показати весь головний &варіант\tAlt+F5 або середня кнопка"),
    ITEM(143, L"&Wstrzymaj (prawy przycisk)", L"&Pause (right click)", L"&Пауза (правий клік)"),
    ITEM(169, L"&Wstrzymaj jeden wątek (prawy przycisk + ctrl)", L"&Pause one thread (right click + ctrl)", L"&Пауза одного потоку (правий клік + ctrl)"),
    ITEM(144, L"&Wznów rozwiązywanie", L"&Resume solving", L"&Продовжити розв'язування"),
    SEP,
    ITEM(150, L"&Cofnij ruch", L"&Move back", L"&Хід назад"),
    ITEM(151, L"&Ponów ruch", L"Re&do move", L"&Повторити хід"),
    ITEM(176, L"Dodaj/edytuj &komentarz do ostatniego ruchu\tprawy przycisk myszy", L"Add/edit &comment to last move\tright mouseclick", L"Додати/змінити &коментар до останнього ходу\tправий клік"),
    SEP,
    ITEM(145, L"&Następny problem\tCtrl+Shift+Strzałka w prawo", L"&Next problem\tCtrl+Shift+Right arrow", L"&Наступна проблема\tCtrl+Shift+Стрілка вправо"),
    ITEM(146, L"&Poprzedni problem\tStrzałka w lewo", L"&Previous problem\tLeft arrow", L"&Попередня проблема\tСтрілка вліво"),
    ITEM(147, L"N&owy problem\tCtrl+N", L"&New problem\tCtrl+N", L"Н&ова проблема\tCtrl+N"),
    ITEM(159, L"Idź do &pierwszego problemu\tCtrl+Home", L"Go to &first problem\tCtrl+Home", L"Перейти до &першої проблеми\tCtrl+Home"),
    ITEM(160, L"Idź do &ostatniego problemu\tCtrl+End", L"Go to &last problem\tCtrl+End", L"Перейти до &останньої проблеми\tCtrl+End"),
    SEP,
    ITEM(167, L"Idź do poprzednio oglądanego problemu\tCtrl Minus", L"Go to previously viewed problem\tCtrl Minus", L"Перейти до попередньо переглянутої проблеми\tCtrl Minus"),
    ITEM(168, L"Powrót z Ctrl-Minus\tCtrl Plus", L"Return from Ctrl-Minus\tCtrl Plus", L"Повернутися з Ctrl-Minus\tCtrl Plus"),
    SEP,
    ITEM(161, L"Dodaj tag do problemu...\tCtrl+T", L"Add tag to the problem...\tCtrl+T", L"Додати мітку до проблеми...\tCtrl+T"),
    ITEM(162, L"Usuń tag z bieżącego problemu...\tCtrl+Shift+T", L"Remove tag from current problem...\tCtrl+Shift+T", L"Видалити мітку з поточної проблеми...\tCtrl+Shift+T"),
    ITEM(163, L"Dołącz zestaw tagów z innego pliku .cp...", L"Append set of tags from other .cp file...", L"Додати набір міток з іншого файлу .cp..."),
    SEP,
    ITEM(156, L"Znajdź problem...\tCtrl+F", L"Find problem...\tCtrl+F", L"Знайти проблему...\tCtrl+F"),
    ITEM(158, L"Znajdź następny\tF3", L"Find next\tF3", L"Знайти наступну\tF3"),
    ITEM(157, L"Znajdź poprzedni\tShift+F3", L"Find previous\tShift+F3", L"Знайти попередню\tShift+F3"),
    ITEM(154, L"Wybierz numer problemu...\tCtrl+G", L"Select problem number...\tCtrl+G", L"Вибрати номер проблеми...\tCtrl+G"),
    ITEM(155, L"Wybierz problem z listy...\tCtrl+Shift+G", L"Select problem from list...\tCtrl+Shift+G", L"Вибрати проблему зі списку...\tCtrl+Shift+G"),
    ITEM(207, L"Znajdź podobne pozycje", L"Find similar positions", L"Знайти подібні позиції"),

    BAR(3, L"&Widok", L"&View", L"Вид"),
    ITEM(190, L"&Obróć widok szachownicy", L"&Rotate chessboard view", L"&Повернути шахівницю"),
    ITEM(192, L"&Powiększ/zmniejsz obszar informacji o postępie", L"&Enlarge/minimize progress information area", L"&Збільшити/зменшити область інформації про хід пошуку"),

    BAR(4, L"W&ariant", L"Var&iant", L"Варіант"),
    ITEM(270, L"Zapisz ruchy jako wariant główny", L"Save moves as main variant", L"Зберегти ходи як головний варіант"),
    ITEM(271, L"Zapisz ruchy jako wariant...", L"Save moves as variant...", L"Зберегти ходи як варіант..."),
    SEP,
    ITEM(274, L"Pokaż wariant główny", L"Show main variant", L"Показати головний варіант"),
    ITEM(276, L"Pokaż wariant...", L"Show variant...", L"Показати варіант..."),
    SEP,
    ITEM(275, L"Animuj wariant główny", L"Animate main variant", L"Анімувати головний варіант"),
    ITEM(277, L"Animuj wariant...", L"Animate variant...", L"Анімувати варіант..."),
    ITEM(278, L"Zatrzymaj animację wariantu", L"Stop variant animation", L"Зупинити анімацію варіанту"),
    SEP,
    ITEM(280, L"Usuń wariant...", L"Remove variant...", L"Видалити варіант..."),

    BAR(5, L"&Zaawansowane", L"&Advanced", L"Додатково"),
    ITEM(677, L"Wybierz &heurystyki i znajdź rozwiązanie\tCtrl+F5", L"Select &heuristics and find solution\tCtrl+F5", L"Вибрати &евристики й знайти рішення\tCtrl+F5"),
    ITEM(679, L"Wybierz &heurystyki i znajdź wszystkie rozwiązania\tShift+Ctrl+F5", L"Select &heuristics and find all solutions\tShift+Ctrl+F5", L"Вибрати &евристики й знайти всі рішення\tShift+Ctrl+F5"),
    ITEM(171, L"Wskazówki &sortowania...\tCtrl+W", L"Sort &indications...\tCtrl+W", L"Вказівки &сортування...\tCtrl+W"),
    SEP,
    ITEM(170, L"&Opcje", L"&Options", L"&Параметри"),
    SEP,
    ITEM(178, L"Zapisz rejestr tymczasowy bieżącego problemu", L"Save temporary register of current problem", L"Зберегти тимчасовий реєстр поточної проблеми"),
    ITEM(193, L"Zapisz rejestr tymczasowy bieżącego problemu jako...", L"Save temporary register of current problem as...", L"Зберегти тимчасовий реєстр поточної проблеми як..."),
    ITEM(179, L"Wczytaj rejestr tymczasowy bieżącego problemu z pliku domyślnego", L"Read temporary register of current problem from default file", L"Прочитати тимчасовий реєстр поточної проблеми з типового файлу"),
    ITEM(194, L"Wczytaj rejestr tymczasowy z pliku...", L"Read temporary register from file...", L"Прочитати тимчасовий реєстр з файлу..."),
    ITEM(177, L"Wyczyść rejestr tymczasowy bieżącego problemu", L"Clear temporary register of current problem", L"Очистити тимчасовий реєстр поточної проблеми"),
    SEP,
    ITEM(149, L"Pomiń analizę bieżącego ruchu i przejdź do &następnego", L"Skip analysis of current move and go to the &next one", L"Пропустити аналіз поточного ходу й перейти до &наступного"),
    ITEM(183, L"Wyświetl &id bieżącej pozycji i skopiuj do schowka", L"Display &id of current position and copy it to clipboard", L"Показати &id поточної позиції й скопіювати в буфер"),
    SEP,
    ITEM(184, L"Uruchom test regresyjny (rozwiąż wszystkie problemy w bieżącym pliku)", L"Run regression test (solve all problems in the current file)", L"Запустити регресійний тест (розв'язати всі проблеми поточного файлу)"),
    ITEM(215, L"Uruchom szybki test regresyjny (każdy problem nie dłużej niż 64 sek.)", L"Run quick regression test (solve single problem for no longer than 64 sec.)", L"Запустити швидкий регресійний тест (кожна проблема не довше 64 сек.)"),
    SEP,
    ITEM(180, L"Wyświetl bieżący stan rejestru globalnego (dane w pamięci)", L"Display current status of global register (precalculated data in memory)", L"Показати поточний стан глобального реєстру (дані в пам'яті)"),
    ITEM(189, L"Weryfikuj pliki danych prekalkulowanych (rejestr globalny) na dysku", L"Verify files of precalculated data (global register) on disk", L"Перевірити файли попередньо обчислених даних (глобальний реєстр) на диску"),
    ITEM(199, L"Weryfikuj pliki danych prekalkulowanych - od bieżącego typu pozycji", L"Verify files of precalculated data on disk - resume from cur.pos.type", L"Перевірити файли попередньо обчислених даних - з поточного типу позиції"),
    ITEM(173, L"Pokaż &maks. #n dla pozycji tego typu + następna pozycja\tCtrl+M", L"Show &max #n for positions of this type + next position\tCtrl+M", L"Показати &макс. #n для позицій цього типу + наступна позиція\tCtrl+M"),
    ITEM(174, L"Pokaż maks. #n dla pozycji tego typu - poprzednia pozycja\tCtrl+M", L"Show max #n for positions of this type - previous position\tCtrl+M", L"Показати макс. #n для позицій цього типу - попередня позиція\tCtrl+M"),
    ITEM(175, L"&Informacje o pozycji\tCtrl+I", L"&Information about position\tCtrl+I", L"&Інформація про позицію\tCtrl+I"),
    ITEM(205, L"Wklej pozycję tego typu wg indeksu", L"Paste position of this type by index", L"Вставити позицію цього типу за індексом"),
    ITEM(182, L"Poprzednia pozycja tego typu\tShift+Ctrl+P", L"Previous position of this type\tShift+Ctrl+P", L"Попередня позиція цього типу\tShift+Ctrl+P"),
    ITEM(181, L"Następna pozycja tego typu\tShift+Ctrl+N", L"Next position of this type\tShift+Ctrl+N", L"Наступна позиція цього типу\tShift+Ctrl+N"),
    SEP,
    ITEM(188, L"Weryfikuj poprawność wygenerowanych danych (Nalimov) dla tego typu pozycji", L"Verify correctness of generated precalculated data (Nalimov) for this position type", L"Перевірити правильність згенерованих даних (Nalimov) для цього типу позиції"),
    ITEM(206, L"Weryfikuj poprawność częściowo wygenerowanych danych dla tego typu pozycji", L"Verify correctness of partially generated precalculated data for this position type", L"Перевірити правильність частково згенерованих даних для цього типу позиції"),
    SEP,
    ITEM(172, L"&Prekalkuluj dane (tablice Nalimova) dla tego typu pozycji", L"&Precalculate data (Nalimov tablebases) for this position type", L"&Обчислити дані (таблиці Nalimov) для цього типу позиції"),
    SEP,
    ITEM(218, L"Sprawdź, czy kody FEN z wybranego pliku (dowolny format tekstowy) są w bieżącym pliku...", L"Check if FEN codes from selected file (any text format) exist in the current file...", L"Перевірити, чи є коди FEN з вибраного файлу (будь-який текстовий формат) у поточному файлі..."),

    BAR(6, L"Priory&tet", L"Priori&ty", L"Пріоритет"),
    ITEM(200, L"&Wysoki", L"&High", L"&Високий"),
    ITEM(201, L"&Powyżej normalnego", L"&Above normal", L"&Вище звичайного"),
    ITEM(202, L"&Normalny", L"&Normal", L"&Звичайний"),
    ITEM(203, L"P&oniżej normalnego (zalecany)", L"&Below normal (recommended)", L"&Нижче звичайного (рекомендовано)"),
    ITEM(204, L"Ni&ski", L"&Low", L"Н&изький"),
    SEP,
    {SUBMENU_BEGIN, 6, L"Koligacja &procesorów", L"Processor &affinity", L"Прив'язка до &процесорів"},
    SAME(2000, L"Procesor 0"),
    {SUBMENU_END, 0, nullptr, nullptr, nullptr},

    BAR(7, L"&Pomoc", L"&Help", L"Поміч"),
    ITEM(198, L"Otwórz &instrukcję (szybki start)", L"Open &manual (quick start)", L"Відкрити &посібник (швидкий старт)"),
    ITEM(187, L"&Otwórz readme.txt", L"&Open readme.txt", L"&Відкрити readme.txt"),
    ITEM(185, L"&O programie", L"&About", L"&Про програму"),
    SEP,
    ITEM(165, L"&Wątki...", L"&Threads...", L"&Потоки..."),

    BAR(8, L"&Language/Język/Mова", L"&Language/Język/Mова", L"&Language/Język/Mова"),
    SAME(285, L"&Polski"),
    SAME(286, L"&English"),
    SAME(287, L"Українськ&а"),
};

// Items that carry a check mark.
bool IsCheckItem(int id)
{
    return id == 195 || id == 196 || id == 197 || (id >= 200 && id <= 204) || (id >= 285 && id <= 287) ||
           (id >= 2000 && id < 2064) || id == 190;
}

int g_nAppliedLanguageId = 0;
bool g_bRebuildMenus = true;

const wchar_t* PickText(const TMenuItemText& item, int language)
{
    return language == 0 ? item.m_szPolish : language == 2 ? item.m_szUkrainian : item.m_szEnglish;
}

} // namespace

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

wxMenuBar* CreateMainMenuBar()
{
    auto* bar = new wxMenuBar();
    const int language = g_ProgramOptions.LanguageId;
    wxMenu* menu = nullptr;
    wxMenu* parent = nullptr;
    const wchar_t* submenuTitle = nullptr;
    for (const TMenuItemText& item : MAIN_MENU) {
        switch (item.m_nId) {
        case MENU_BAR:
            menu = new wxMenu();
            bar->Append(menu, PickText(item, language));
            break;
        case MENU_SEPARATOR:
            menu->AppendSeparator();
            break;
        case SUBMENU_BEGIN:
            parent = menu;
            menu = new wxMenu();
            submenuTitle = PickText(item, language);
            break;
        case SUBMENU_END:
            parent->AppendSubMenu(menu, submenuTitle);
            menu = parent;
            parent = nullptr;
            break;
        default:
            if (IsCheckItem(item.m_nId))
                menu->AppendCheckItem(item.m_nId, MenuLabelForToolkit(PickText(item, language)));
            else
                menu->Append(item.m_nId, MenuLabelForToolkit(PickText(item, language)));
            break;
        }
    }
    // Built in the language in force; the first refresh rewrites it all the same.
    g_bRebuildMenus = true;
    return bar;
}

void BuildLocalizedMenus()
{
    if (!g_pMainWindow || !g_pMainWindow->GetMenuBar())
        return;
    wxMenuBar* bar = g_pMainWindow->GetMenuBar();
    const int language = g_ProgramOptions.LanguageId;
    for (int id = 285; id <= 287; ++id)
        if (wxMenuItem* item = bar->FindItem(id))
            item->Check(id - 285 == (language == 0 ? 0 : language == 2 ? 2 : 1));
    if (language == g_nAppliedLanguageId && !g_bRebuildMenus)
        return;
    g_bRebuildMenus = false;
    if (language != g_nAppliedLanguageId) {
        g_nAppliedLanguageId = language;
        // Only the language: settings applied in the options dialog without saving stay unsaved.
        WriteProgramOption("LanguageId", std::to_string(language));
        // The main variant goes by the name of the new language; a renaming alone is no change
        // of the shown problem.
        const bool bModified = IsCurrentProblemModified();
        for (auto& [number, problem] : g_ProblemCollection.m_mapProblems)
            RenameMainVariantForLanguage(problem->m_mapVariants, language);
        if (!bModified)
            SnapshotCurrentProblem();
        // What the progress area already shows is written again in the new language.
        RelocalizeProgressTexts();
        {
            CCriticalSectionGuard display(g_csDisplay);
            const TChessProblem* shown = GetCurrentProblem();
            if (shown && !g_sDisplayedSolutionsText.empty())
                g_sDisplayedSolutionsText = GetSolutionsFoundText(shown->m_nNumber);
        }
        InvalidateMainWindow();
    }
    int submenuPosition = -1;
    wxMenu* menu = nullptr;
    for (const TMenuItemText& item : MAIN_MENU) {
        switch (item.m_nId) {
        case MENU_BAR:
            bar->SetMenuLabel(item.m_nPosition, PickText(item, language));
            menu = bar->GetMenu(item.m_nPosition);
            break;
        case SUBMENU_BEGIN:
            submenuPosition = item.m_nPosition;
            if (menu && submenuPosition >= 0 && static_cast<size_t>(submenuPosition) < menu->GetMenuItemCount())
                menu->FindItemByPosition(submenuPosition)->SetItemLabel(PickText(item, language));
            break;
        case MENU_SEPARATOR:
        case SUBMENU_END:
            break;
        default:
            if (item.m_nId >= 285)
                break; // the language and processor items keep their texts
            if (wxMenuItem* menuItem = bar->FindItem(item.m_nId)) {
                menuItem->SetItemLabel(MenuLabelForToolkit(PickText(item, language)));
                menuItem->Enable(true);
            }
            break;
        }
    }
    bar->Refresh();
}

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
    for (const TMenuItemText& item : MAIN_MENU)
        if (item.m_nId == MENU_BAR && item.m_nPosition == position)
            return PickText(item, g_ProgramOptions.LanguageId);
    return std::wstring();
}

bool IsMenuItemEnabled(int id)
{
    wxMenuBar* bar = g_pMainWindow ? g_pMainWindow->GetMenuBar() : nullptr;
    return bar && bar->FindItem(id) && bar->IsEnabled(id);
}

bool IsMenuItemChecked(int id)
{
    wxMenuBar* bar = g_pMainWindow ? g_pMainWindow->GetMenuBar() : nullptr;
    wxMenuItem* item = bar ? bar->FindItem(id) : nullptr;
    return item && item->IsCheckable() && item->IsChecked();
}

int PriorityItemOfNiceness(int niceness)
{
    if (niceness <= -10)
        return 200;
    if (niceness < 0)
        return 201;
    if (niceness == 0)
        return 202;
    if (niceness < 15)
        return 203;
    return 204;
}

void UpdateMenusAndButtons()
{
    if (!g_bStartupDone || !g_pMainWindow)
        return;
    if (!IsGuiThread()) {
        RunOnGuiThread(UpdateMenusAndButtons);
        return;
    }
    BuildLocalizedMenus();
    wxMenuBar* bar = g_pMainWindow->GetMenuBar();
    if (!bar)
        return;
    const int priorityItem = PriorityItemOfNiceness(GetProcessNiceness());
    for (int id = 200; id <= 204; ++id)
        bar->Check(id, id == priorityItem);
    bar->Check(190, g_bBoardRotated);

    TChessProblem* problem = GetCurrentProblem();
    TShownBoardCopy board;
    if (!problem || !CopyShownBoard(*problem, board, false))
        return;
    bar->Check(195, problem->m_cProblemType == PROBLEM_MATE);
    bar->Check(196, problem->m_cProblemType == PROBLEM_SELFMATE);
    bar->Check(197, false);

    // The terms of the state table.
    const bool B = IsCurrentProblemBeingSolved();
    const bool M = !B && !board.m_bStartBoard;
    const bool R = !B && board.m_bRedoMoves;
    const bool W = board.IsWhiteToMove();
    const bool Z = board.m_shPliesLeft == 0;
    const bool E = board.m_shPliesLeft != board.m_shPliesAtRoot;
    const TEngineStateView state = TEngineStateView::Read(*problem);
    const bool P = state.m_cState == SCHEDULER_WAIT && state.m_nThread == -1;
    const bool T = g_nPeekedThread != -1;
    const bool C = IsCurrentProblemModified();
    // The main-line replay: 0 off, 1 running, 2 paused.
    const uint8_t L = g_cMainLineReplayState;
    const bool idle = !B && L == 0;
    const bool hasVariants = !problem->m_mapVariants.empty();

    auto set = [bar](int id, bool bEnabled) {
        if (bar->FindItem(id))
            bar->Enable(id, bEnabled);
    };
    set(123, C);
    // STAND-IN: the edit undo list of the problem comes with the undo commands; until then the
    // set-up undo stack stands for it.
    set(208, idle && CanUndoSetupChange());
    set(209, idle && CanRedoSetupChange());
    for (int id : {137, 210, 211, 212, 213, 171, 177, 179, 194, 184, 215, 181, 182, 188, 206, 172, 189, 199, 173, 174, 205, 175})
        set(id, idle);
    for (int id : {135, 136, 150})
        set(id, idle && M);
    set(151, idle && R);
    set(214, hasVariants);
    set(216, hasVariants);
    for (int id : {140, 677, 679})
        set(id, idle && W);
    set(141, idle && W && !M);
    set(152, idle && !W && !Z);
    set(153, idle && !W && !Z);
    set(164, idle && !Z);
    set(142, B || L != 0);
    set(143, (B || L != 0) && !(P || L == 2));
    set(144, (P || L == 2) && (B || L != 0));
    set(169, B && !P && T && L != 2);
    set(149, B && g_ProgramOptions.EnableManualEngineControl);
    set(178, L == 0 && (!B || P));
    set(193, L == 0 && (!B || P));
    set(176, idle && E);
    set(146, g_itCurrentProblem != g_ProblemCollection.m_mapProblems.begin() &&
                 g_itCurrentProblem != g_ProblemCollection.m_mapProblems.end());
    set(158, false);
    set(157, false);
    set(167, g_nProblemHistoryCursor > 0);
    set(168, g_nProblemHistoryCursor + 1 < static_cast<int32_t>(g_vProblemHistory.size()));
    set(270, !B && E);
    set(271, !B && E);
    set(274, !B && hasVariants);
    set(275, !B && hasVariants);
    set(278, false);
    for (int id : {276, 277, 280})
        set(id, !B && hasVariants);
    if (wxWindow* box = g_pMainWindow->FindWindow(ID_SHOW_PLIES_LEFT))
        box->Show(B);
    set(196, false);
    set(197, false);
    g_pMainWindow->Refresh(false);
}
