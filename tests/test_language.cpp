// The language readers (menu file, UI text file, Korean glyph conversion), the number templates,
// and every shipped language file read through the program's own readers.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Common/Files/io_utils.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/Graph/hl_graph_text.h"

namespace fs = std::filesystem;

namespace {

// Menus and texts read from a scratch folder; language 7 reads without a language folder.
class LanguageFiles : public ::testing::Test {
protected:
    // The globals are saved before they are changed, because TearDown puts them back from these
    // copies. The process id in the folder name keeps test programs running at the same time out
    // of each other's files. The folder globals end in ':', the separator the readers expect
    // before the file name.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("astrelle_lang_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "menus");
        fs::create_directories(root_ / "text");
        saved_menus_ = menus_folder;
        saved_text_ = text_folder;
        saved_language_ = language;
        menus_folder = (root_ / "menus").string() + ":";
        text_folder = (root_ / "text").string() + ":";
        language = 7;
        // With this set a fatal alert arrives as a CorvaneException, which fatal_of needs in order
        // to look at its lines.
        fatal_alerts_throw = true;
        clear_menu_tables();
    }
    // Runs after a failed assertion too, so the folders, the language and the alert mode do not
    // leak into later tests. Both tables are emptied because they are global and would keep this
    // test's entries.
    void TearDown() override {
        menus_folder = saved_menus_;
        text_folder = saved_text_;
        language = saved_language_;
        fatal_alerts_throw = false;
        fs::remove_all(root_);
        clear_menu_tables();
        reset_text_strings();
    }
    // Binary mode keeps "\r\n" as written on every platform. The unnamed stream closes at the end
    // of the statement, so the body is on disk before a reader opens it. A second call replaces
    // the file.
    void write(const std::string& kind, const std::string& body) {
        std::ofstream(root_ / kind / "Astrelle.txt", std::ios::binary) << body;
    }
    // The first line of the fatal alert the call raises (empty when none).
    template <class F>
    static CorvaneException fatal_of(F f) {
        try {
            f();
        } catch (const CorvaneException& e) {
            return e;
        }
        // This failure does not stop the test. The empty exception lets the caller's comparisons
        // run and report as well.
        ADD_FAILURE() << "no fatal alert";
        return CorvaneException();
    }

    fs::path root_;
    std::string saved_menus_, saved_text_;
    int saved_language_ = 0;
};

TEST_F(LanguageFiles, TextEntriesInAnyOrderLaterOnesReplace) {
    // The first two lines are the file's head, so "1 version" is no entry for index 1. Blanks
    // before the index and between index and text are dropped, but those at the end of the text
    // stay, as index 17 shows.
    write("text", "I\n1 version\n600 first\n5\tfive with tab\n600 second\n  17   padded text  \n-1\n");
    read_ui_text_file();
    EXPECT_EQ(text_strings[600], "second");
    EXPECT_EQ(text_strings[5], "five with tab");
    EXPECT_EQ(text_strings[17], "padded text  ");
    EXPECT_EQ(text_strings[4], "");
    // The file has no entry for index 0, so that slot is still the lowest free one.
    EXPECT_EQ(lowest_free_text_index(), 0);
}

TEST_F(LanguageFiles, CrLfTextFileReadsTheSame) {
    write("text", "I\r\n1 version\r\n1 one\r\n2 two\r\n-1\r\n");
    read_ui_text_file();
    // The carriage return must not stay at the end of the text: "one\r" would fail here.
    EXPECT_EQ(text_strings[1], "one");
    EXPECT_EQ(text_strings[2], "two");
}

TEST_F(LanguageFiles, LongTextKeepsAtMost498Characters) {
    // Entry 10 shows that the rest of an overlong line is skipped and not read as a new entry.
    write("text", "I\n1 version\n9 " + std::string(600, 'x') + "\n10 next\n-1\n");
    read_ui_text_file();
    EXPECT_EQ(text_strings[9].size(), 498u);
    EXPECT_EQ(text_strings[10], "next");
}

TEST_F(LanguageFiles, TextFileFailuresAreFatal) {
    struct Case {
        const char* body;
        const char* line1;
    };
    // The last two rows fail differently: 1200 is a readable number beyond the table, while
    // 99999999999 does not fit a 32-bit int and counts as a scanning error.
    const Case cases[] = {
        {"I\n1 version\n5 five\n", "File-scanning error!"},         // no terminating negative index
        {"I\n1 version\n5 five\nabc text\n-1\n", "File-scanning error!"},  // index not a number
        {"I\n1 version\n1200 too far\n-1\n", "Too many text strings!"},
        {"I\n1 version\n99999999999 huge\n-1\n", "File-scanning error!"},
    };
    for (const Case& c : cases) {
        write("text", c.body);
        const CorvaneException e = fatal_of([] { read_ui_text_file(); });
        EXPECT_EQ(e.line1, c.line1) << c.body;
    }
}

TEST_F(LanguageFiles, MissingOrForeignTextFileIsFatal) {
    // Must come before the write below, while the scratch folder has no text file yet.
    EXPECT_EQ(fatal_of([] { read_ui_text_file(); }).line1, "Could not open text file!");
    write("text", "I\n2 version\n1 one\n-1\n");
    const CorvaneException e = fatal_of([] { read_ui_text_file(); });
    // rfind from position 0 compares only the start of the line, so whatever follows these words
    // is free to vary.
    EXPECT_EQ(e.line1.rfind("The following file is the wrong version", 0), 0u) << e.line1;
}

TEST_F(LanguageFiles, MenuBlocksBecomeMenusInOrder) {
    // A block is a title line, its items and an empty line. The title's number says where the menu
    // hangs: 0 puts it on the bar, and another number is the global index of an item, menu * 300 +
    // item. So 300 is item 0 of menu 1.
    write("menus",
          "I\n1 version\nignored comment line\n"
          "0 File\n300 Open Ship...\n-1 -\n316   Quit[Q]\n\n"
          "0 View\n-1 Look\n900 Forward\n\n"
          "300 Look\n901 Left\n902 Right\n\n"
          "\n"
          "0 Never read\n1 never\n\n");
    read_menu_file("Astrelle.txt");
    EXPECT_EQ(menu_title[0], "File");
    EXPECT_EQ(menu_parent[0], -1);
    EXPECT_EQ(menu_item_text[0 * 300 + 0], "Open Ship...");
    EXPECT_EQ(menu_item_command[0 * 300 + 0], 300);
    // The separator "-1 -" takes up item 1, so Quit is item 2. Its "[Q]" stays in the stored text.
    EXPECT_EQ(menu_item_text[0 * 300 + 2], "Quit[Q]");
    EXPECT_EQ(menu_item_command[0 * 300 + 2], 316);
    EXPECT_EQ(menu_title[1], "View");
    EXPECT_EQ(menu_item_command[1 * 300 + 1], 900);
    // The third block hangs on item 0 of menu 1 (global index 300).
    EXPECT_EQ(menu_title[2], "Look");
    EXPECT_EQ(menu_parent[2], 1);
    EXPECT_EQ(menu_item_command[2 * 300 + 1], 902);
    // The empty line where a title belongs ends the menus.
    EXPECT_EQ(menu_title[3], "");
    EXPECT_EQ(version_line_tail, "ignored comment line");
    // Bar titles stand side by side along the top.
    EXPECT_LT(menu_title_rect[0].right, menu_title_rect[1].left + 0.5f);
}

TEST_F(LanguageFiles, NonNumericMenuNumberIsABarMenu) {
    // The third line may be empty: it belongs to the head and does not end the menus.
    write("menus", "I\n1 version\n\n0 First\n1 a\n\nword Second\n2 b\n\n");
    read_menu_file("Astrelle.txt");
    EXPECT_EQ(menu_title[1], "Second");
    EXPECT_EQ(menu_parent[1], -1);
    EXPECT_GT(menu_title_rect[1].left, menu_title_rect[0].left);
}

TEST_F(LanguageFiles, MenuFileFailuresAreFatal) {
    EXPECT_EQ(fatal_of([] { read_menu_file("Astrelle.txt"); }).line1, "Cannot open file!");
    // The title is short here; the item name of 40 characters is what goes over the limit.
    write("menus", "I\n1 version\n\n0 Menu\n1 " + std::string(40, 'x') + "\n\n");
    EXPECT_EQ(fatal_of([] { read_menu_file("Astrelle.txt"); }).line1, "Menu name too long in append_menu!");
}

TEST_F(LanguageFiles, MenuPastTheLastFileMenuIsFatal) {
    std::string body = "I\n1 version\n\n";
    // Each block is a bar menu without items, so the number of menus is the only limit that can be
    // hit.
    for (int m = 0; m < 1520; ++m) body += "0 M\n\n";
    write("menus", body);
    const CorvaneException e = fatal_of([] { read_menu_file("Astrelle.txt"); });
    EXPECT_EQ(e.line1, "Too many menus in the menu file!");
    EXPECT_NE(e.line4.find("Astrelle.txt"), std::string::npos);
}

TEST(KoreanConversion, GlyphNumbersBecomeBytePairs) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Glyph n becomes the bytes n / 127 + 1 and n % 127 + 1. For 300 that is 2 + 1 = 3 and 46 + 1
    // = 47. Adding 1 keeps a zero byte out of the text. In the row "1234" the glyphs are 123 and
    // 4.
    const Case cases[] = {
        {"10 300", std::string{1, 11, 3, 47}},
        {"0", std::string{1, 1}},
        {"126 127", std::string{1, 127, 2, 1}},
        {"1234", std::string{1, 124, 1, 5}},  // a run of four splits after the third character
        {"  7   8 ", std::string{1, 8, 1, 9}},
        {"3 -5", std::string{1, 4}},            // a negative number gives nothing
        {"-", "-"},                             // separator rows stay
        {"=x", "=x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The conversion works in place, so it gets a copy and the message can still show the
        // input.
        std::string t = c.in;
        korean_to_glyph_codes(t);
        EXPECT_EQ(t, c.out) << '"' << c.in << '"';
    }
}

TEST(NumberTemplates, FillOnlyTheExpectedConversions) {
    EXPECT_EQ(fill_template_float("Memory: %.1f MB", 12.345), "Memory: 12.3 MB");
    EXPECT_EQ(fill_template_float("%f", 0.5), "0.500000");
    EXPECT_EQ(fill_template_float("100%% sure: %.0f", 2.6), "100% sure: 3");
    EXPECT_EQ(fill_template_ints("%d textures (%d%%)", 7, 35), "7 textures (35%)");
    EXPECT_EQ(fill_template_ints("%i and %d", -1, 2), "-1 and 2");
    // Anything else is shown as written, followed by the numbers: never a format.
    EXPECT_EQ(fill_template_float("Memory: %s MB", 1.0), "Memory: %s MB 1.0");
    EXPECT_EQ(fill_template_float("no placeholder", 2.25), "no placeholder 2.2");
    EXPECT_EQ(fill_template_float("%d", 2.0), "%d 2.0");
    // Too few placeholders, too many, or one of the wrong type all lead to the same fallback: the
    // template unchanged, then the numbers separated by spaces.
    EXPECT_EQ(fill_template_ints("%d", 1, 2), "%d 1 2");
    EXPECT_EQ(fill_template_ints("%d %d %d", 1, 2), "%d %d %d 1 2");
    EXPECT_EQ(fill_template_ints("%n%d", 1, 2), "%n%d 1 2");
    EXPECT_EQ(fill_template_ints("%d %f", 1, 2), "%d %f 1 2");
    EXPECT_EQ(fill_template_ints("50%", 1, 2), "50% 1 2");
}

// ---- the shipped language files ---------------------------------------------------------------

// Every UI text index that the program's screens, boxes and notices use.
const std::vector<int>& used_text_indices() {
    // Built once, on the first call; being static, it stays valid behind the returned reference. A
    // text that is not listed here is not checked for being empty.
    static const std::vector<int> v = [] {
        std::vector<int> r = {3,   6,   8,   116, 118, 119, 121, 122, 123, 126, 137, 139, 140, 141, 142, 143,
                              144, 145, 146, 147, 148, 153, 155, 156, 191, 192, 214, 255, 256, 257, 258, 279,
                              280, 281, 282, 372, 374, 375, 376, 400, 401, 402, 403, 533, 534, 535, 536, 537,
                              538, 572, 583, 589, 590, 591, 592, 593, 600, 601, 602, 606, 607, 608, 609, 610,
                              611, 612, 613, 614, 615, 621, 622, 623, 624, 625, 628, 709};
        for (int i = 266; i <= 278; ++i) r.push_back(i);
        for (int i = 700; i <= 708; ++i) r.push_back(i);
        return r;
    }();
    return v;
}

// Every command of the menu-command table.
std::set<int> menu_commands() {
    // Command 0 is in the set too, so each language's menu file needs at least one reachable item
    // with number 0 that is not a separator.
    std::set<int> s = {0, 300, 301, 302, 303, 305, 314, 316, 600, 602, 604, 605, 606, 607, 916, 917, 1200};
    for (int c = 307; c <= 312; ++c) s.insert(c);
    for (int c = 900; c <= 914; ++c) s.insert(c);
    return s;
}

// Choices are joined by '-', so "a-b-c" has two dashes and three choices. A hyphen inside a choice
// would count as a further one.
int choice_count(const std::string& choices) { return static_cast<int>(std::count(choices.begin(), choices.end(), '-')) + 1; }

std::string resources() { return std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources:"; }

class ShippedLanguage : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        saved_menus_ = menus_folder;
        saved_text_ = text_folder;
        saved_language_ = language;
        menus_folder = resources() + "menus:";
        text_folder = resources() + "text:";
        language = GetParam();
        // Turns a fatal alert into an exception, which the ASSERT_NO_THROW around each reader then
        // reports.
        fatal_alerts_throw = true;
        clear_menu_tables();
    }
    void TearDown() override {
        menus_folder = saved_menus_;
        text_folder = saved_text_;
        language = saved_language_;
        fatal_alerts_throw = false;
        clear_menu_tables();
        reset_text_strings();
    }
    std::string saved_menus_, saved_text_;
    int saved_language_ = 0;
};

TEST_P(ShippedLanguage, UiTextFileSetsEveryUsedText) {
    ASSERT_NO_THROW(read_ui_text_file());
    for (int i : used_text_indices()) EXPECT_FALSE(text_strings[i].empty()) << "UI text " << i;
    // Choice lists: exactly the choices their screens bind, and never a '|'.
    EXPECT_EQ(choice_count(text_strings[3]), 27);   // axis functions 0..26
    EXPECT_EQ(choice_count(text_strings[118]), 6);  // texture options 0..5 (default 5)
    EXPECT_EQ(choice_count(text_strings[123]), 2);  // 16 or 32 bit colour
    for (int i : {3, 118, 123}) {
        EXPECT_EQ(text_strings[i].find('|'), std::string::npos) << i;
        // Two dashes in a row would make an empty choice, which choice_count counts like a real
        // one.
        EXPECT_EQ(text_strings[i].find("--"), std::string::npos) << i;
    }
    // The number templates fill in the program's own form (no template left showing).
    const std::string memory = fill_template_float(text_strings[145], 12.5);
    EXPECT_NE(memory.find("12.5"), std::string::npos) << memory;
    // A template that does not fit is shown as written, so a '%' left in the result gives the
    // fallback away.
    EXPECT_EQ(memory.find('%'), std::string::npos) << memory;
    for (int i : {146, 147, 148}) {
        const std::string filled = fill_template_ints(text_strings[i], 123, 45);
        EXPECT_EQ(filled.find('%'), std::string::npos) << filled;
        // The numbers fill in from left to right, so a translation has to keep the first one in
        // front.
        EXPECT_LT(filled.find("123"), filled.find("45")) << filled;
    }
    // Tab labels stand in tabs 88 units apart, starting 35 units left of the tab's centre.
    for (int i : {8, 372, 374, 375, 376}) {
        float width = 0;
        for (char c : text_strings[i]) width += char_width(&c);
        // Labels start 88 units apart, so a width of 80 leaves at least 8 units before the next
        // one.
        EXPECT_LE(width, 80.0f) << "tab label " << i << " \"" << text_strings[i] << "\" is too wide";
    }
    for (int i = 0; i < capacity::texts; ++i) {
        // The unsigned type matters: where char is signed, a byte above 127 would be negative and
        // pass the comparison.
        for (unsigned char c : text_strings[i]) EXPECT_LT(c, 128) << "UI text " << i << " is not plain ASCII";
    }
}

TEST_P(ShippedLanguage, MenuFileReachesEveryMenuCommand) {
    ASSERT_NO_THROW(read_menu_file("Astrelle.txt"));
    // A menu is reachable when it is on the bar or hangs on an item of a reachable menu.
    std::set<int> reachable_commands;
    std::vector<bool> reachable(capacity::menus, false);
    bool grew = true;
    // Repeats until a pass adds nothing, since a submenu may stand before its parent in the table.
    // Each further pass needs a newly marked menu, so the loop ends even if menus name each other
    // as parents.
    while (grew) {
        grew = false;
        for (int m = 0; m < capacity::popup_menu_index; ++m) {
            if (reachable[m] || menu_title[m].empty()) continue;
            // The test for >= 0 comes first so that no other negative parent value is used as an
            // index.
            if (menu_parent[m] == -1 || (menu_parent[m] >= 0 && reachable[menu_parent[m]])) {
                reachable[m] = true;
                grew = true;
            }
        }
    }
    int bar_menus = 0;
    float bar_right = 0;
    for (int m = 0; m < capacity::popup_menu_index; ++m) {
        if (!reachable[m]) continue;
        if (menu_parent[m] == -1) {
            ++bar_menus;
            bar_right = std::max(bar_right, menu_title_rect[m].right);
        }
        for (int k = 0; k < capacity::menu_items; ++k) {
            const std::string& t = menu_item_text[m * capacity::menu_items + k];
            // Empty slots and rows starting with '-' or '=' are not commands, so their numbers
            // must not count as reached.
            if (t.empty() || t[0] == '-' || t[0] == '=') continue;
            reachable_commands.insert(menu_item_command[m * capacity::menu_items + k]);
            EXPECT_LE(menu_item_rect[m * capacity::menu_items + k].right + 5, 1024.0f) << t;
        }
    }
    for (int c : menu_commands()) EXPECT_TRUE(reachable_commands.count(c)) << "menu command " << c;
    EXPECT_GE(bar_menus, 4);
    EXPECT_LE(bar_right, 1024.0f) << "the menu bar runs off the screen";
    if (GetParam() == LANGUAGE_KOREAN) {
        EXPECT_EQ(menu_item_big[0], 1);
    }
}

// Range leaves out its end, so the languages are 0 to LANGUAGE_COUNT - 1. Each test is named after
// its language folder without the last character, the separator, which a test name may not
// contain.
INSTANTIATE_TEST_SUITE_P(AllLanguages, ShippedLanguage, ::testing::Range(0, LANGUAGE_COUNT),
                         [](const auto& info) {
                             std::string f = language_folder(info.param);
                             return f.substr(0, f.size() - 1);
                         });

// The Korean menu file and the font picture's glyph list agree: every glyph number the menus use
// is a cell of the list.
TEST(KoreanGlyphs, MenuFileUsesOnlyListedGlyphs) {
    std::ifstream list(std::string(ASTRELLE_SOURCE_DIR) + "/tools/korean_glyphs.txt");
    ASSERT_TRUE(list.good());
    std::set<int> cells;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        // stoi reads the number at the start of the line and ignores what follows it.
        cells.insert(std::stoi(line));
    }
    // Guards against a list that opens but holds next to nothing.
    ASSERT_GT(cells.size(), 10u);
    std::ifstream menus(std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/menus/korean/Astrelle.txt");
    ASSERT_TRUE(menus.good());
    // Skips the three head lines, which hold no glyph numbers.
    for (int skip = 0; skip < 3; ++skip) std::getline(menus, line);
    int numbers = 0;
    while (std::getline(menus, line)) {
        std::istringstream words(line);
        std::string command, word;
        // The first word is the number of the title or item, not a glyph, so it is taken off
        // before the check.
        words >> command;
        while (words >> word) {
            if (word == "-") continue;
            EXPECT_TRUE(cells.count(std::stoi(word))) << "glyph " << word << " in: " << line;
            ++numbers;
        }
    }
    // Without this the test would also pass if the loop had found no glyph numbers at all.
    EXPECT_GT(numbers, 50);
}

}  // namespace
