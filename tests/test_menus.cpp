// Menus filled by the test through set_menu_title and append_menu: layout, limits, the click
// dispatcher and the hover switch along the bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph_text.h"
#include "support/gl_context.h"
#include "test_widgets_feedback.h"

namespace {

// Commands received from the menus, in order. It stands at namespace scope so that the hook's
// lambda, which captures nothing, can reach it.
std::vector<int> commands;

// The boxes of all menus lie in one flat array, a stretch of capacity::menu_items for each menu.
// The result is a reference into that table, so it follows later layout changes; tests that need a
// fixed spot copy it.
const MenuRect& item_box(int menu, int item) { return menu_item_rect[menu * capacity::menu_items + item]; }

// The menu tables are global, so they are emptied both before and after each test. GoogleTest runs
// TearDown even when SetUp skipped, so TearDown must not need a drawing context.
class Menus : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;  // no display: the body would draw without a context
        gl().reset_frame();
        clear_menu_tables();
        commands.clear();
        menu_command_hook = [](int c) { commands.push_back(c); };
        current_window = 0;
        window_rect[0] = window_rect[1] = 0;
        window_rect[2] = 1024;
        window_rect[3] = 768;
        language = 0;
        mouse_clicked = 0;
        fatal_alerts_throw = true;
    }
    void TearDown() override {
        fatal_alerts_throw = false;
        clear_menu_tables();
    }
    // set_menu_title may shorten the string it is given, so it needs a variable it can write to;
    // taking the text by value lets tests pass literals.
    static void title(int menu, int parent, std::string text) { set_menu_title(menu, parent, text); }
    // Plays one mouse click through the dispatcher. Afterwards mouse_clicked tells who took it: 0
    // if the menus used it up, 1 if it is left for the screen below.
    static void click(float x, float y) {
        mouse_pos[0] = x;
        mouse_pos[1] = y;
        mouse_clicked = 1;
        MACIBM_handleclick(0);
    }
};

TEST_F(Menus, BarTitlesFollowEachOther) {
    title(0, -1, "File");
    title(1, -1, "View");
    const MenuRect& file = menu_title_rect[0];
    EXPECT_FLOAT_EQ(file.left, 10);
    EXPECT_FLOAT_EQ(file.bottom, screen_setup[6] + 750);
    EXPECT_FLOAT_EQ(file.top, screen_setup[6] + 768);
    // A title is as wide as its text plus 20, and the next one starts exactly at its right edge,
    // with no gap.
    EXPECT_FLOAT_EQ(file.right, 10 + OGL_string_width("File") + 20);
    EXPECT_FLOAT_EQ(menu_title_rect[1].left, file.right);
    EXPECT_EQ(menu_parent[1], -1);
}

TEST_F(Menus, ItemsStackUnderTheTitleAndSeparatorsAreThin) {
    title(0, -1, "File");
    append_menu(0, 0, 300, "Open ship...", 1);
    append_menu(0, 1, 0, "-", 1);
    append_menu(0, 2, 316, "Quit[Q]", 1);
    const float top = menu_title_rect[0].bottom;
    EXPECT_FLOAT_EQ(item_box(0, 0).top, top);
    EXPECT_FLOAT_EQ(item_box(0, 0).bottom, top - 12);
    // A text row is 12 high and a separator 2, so the bottoms lie 12, 14 and 26 below the title.
    EXPECT_FLOAT_EQ(item_box(0, 1).bottom, top - 14);
    EXPECT_FLOAT_EQ(item_box(0, 2).bottom, top - 26);
    // All rows share the width of the longest text: "Open ship..." has 12 characters, so 12 * 7 +
    // 25 = 109, even for the shorter "Quit[Q]".
    EXPECT_FLOAT_EQ(item_box(0, 2).right - item_box(0, 2).left, 12 * 7 + 25);  // widest text
}

TEST_F(Menus, SixtyFirstItemStartsASecondColumn) {
    title(0, -1, "Many");
    for (int i = 0; i < 61; ++i) append_menu(0, i, 1000 + i, "item " + std::to_string(i), 1);
    // Measured after the last item is in, because the width follows the longest text and "item 10"
    // is longer than "item 0".
    const float width = item_box(0, 0).right - item_box(0, 0).left;
    // Items 0 to 59 fill the first column, 720 high; item 60 is back at the top, one column width
    // to the right.
    EXPECT_FLOAT_EQ(item_box(0, 60).top, item_box(0, 0).top);
    EXPECT_FLOAT_EQ(item_box(0, 60).left, item_box(0, 0).left + width);
    EXPECT_FLOAT_EQ(item_box(0, 59).bottom, item_box(0, 0).top - 60 * 12);
}

TEST_F(Menus, SubmenuReachingBelowTheScreenMovesUp) {
    title(0, -1, "Long");
    for (int i = 0; i < 58; ++i) append_menu(0, i, 1, "item " + std::to_string(i), 1);
    // Item 57 starts 57 * 12 = 684 below the title, too low for ten rows of 12 to fit under it.
    // The submenu must move up as a whole: its lowest edge stops at 5 and its height stays 120.
    title(1, 57, "Low");
    for (int i = 0; i < 10; ++i) append_menu(1, i, 2, "sub " + std::to_string(i), 1);
    float lowest = 1e9f;
    for (int i = 0; i < 10; ++i) lowest = std::min(lowest, item_box(1, i).bottom);
    EXPECT_FLOAT_EQ(lowest, 5);
    EXPECT_FLOAT_EQ(item_box(1, 0).top - item_box(1, 9).bottom, 10 * 12);
}

TEST_F(Menus, MenuNearTheRightEdgeMovesLeft) {
    // Forty titles side by side carry the last one past the right edge of the 1024 wide window, so
    // its menu has to be pushed back until its right edge is at 1019.
    for (int m = 0; m < 40; ++m) title(m, -1, "Menu" + std::to_string(m));
    append_menu(39, 0, 1, "A rather long item text here", 1);
    EXPECT_LE(item_box(39, 0).right + 5, 1024.0f + 1e-3f);
    EXPECT_FLOAT_EQ(item_box(39, 0).right + 5, 1024);
}

TEST_F(Menus, TitlesAndTextsHaveTheirLimits) {
    std::string long_title(45, 't');
    set_menu_title(2, -1, long_title);
    // The caller's own string is cut from 45 to 40 characters, as well as the stored title. Titles
    // are shortened, whereas an item text that is too long throws.
    EXPECT_EQ(long_title.size(), 40u);
    EXPECT_EQ(menu_title[2], std::string(40, 't'));
    struct Case {
        int menu, item;
        std::string text, message;
        int line;
    } cases[] = {
        {1520, 0, "x", "Menu index out of range in append_menu!", 541},
        {0, 300, "x", "Item index out of range in append_menu!", 542},
        {0, 0, std::string(40, 'n'), "Menu name too long in append_menu!", 543},
    };
    // Each case breaks just one limit, by the smallest step: menu 1520, item 300 and a text of 40
    // characters are the first values refused. The 39 characters further down are still accepted.
    for (const Case& c : cases) {
        try {
            append_menu(c.menu, c.item, 1, c.text, 1);
            // Reached only if nothing was thrown; without it a missing check in append_menu would
            // pass unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const CorvaneException& e) {
            EXPECT_EQ(e.line1, c.message);
            EXPECT_EQ(e.line4, c.text);
            EXPECT_STREQ(e.file, "Common/GenC/hl_mnw");
            // The reported line is a fixed number that belongs to the expected result, like the
            // message.
            EXPECT_EQ(e.line, c.line);
        }
    }
    EXPECT_NO_THROW(append_menu(0, 0, 1, std::string(39, 'n'), 1));
    std::string t = "Sub";
    EXPECT_THROW(set_menu_title(1520, -1, t), CorvaneException);
    // The parent is an item's place in the flat table, so the size of that table is the first
    // value out of range.
    EXPECT_THROW(set_menu_title(3, capacity::menus * capacity::menu_items, t), CorvaneException);
}

TEST_F(Menus, ClickOnATitleOpensAndClosesItsMenu) {
    title(0, -1, "File");
    title(1, -1, "View");
    append_menu(0, 0, 300, "Open", 1);
    append_menu(1, 0, 900, "Forward", 1);
    const MenuRect view = menu_title_rect[1];
    click(view.left + 2, view.bottom + 5);
    EXPECT_EQ(open_menu, 1);
    EXPECT_EQ(mouse_clicked, 0);
    // The same spot again: a click on the title of the open menu closes it, and -1 means no menu
    // is open.
    click(view.left + 2, view.bottom + 5);
    EXPECT_EQ(open_menu, -1);
}

TEST_F(Menus, ChosenItemsCommandReachesTheMenuHook) {
    title(0, -1, "File");
    append_menu(0, 0, 300, "Open", 1);
    append_menu(0, 1, 0, "-", 1);
    append_menu(0, 2, 316, "Quit", 1);
    open_menu = 0;
    const MenuRect sep = item_box(0, 1);
    // The separator is only 2 high, so the click aims at its middle; the 5 above the bottom used
    // for text rows would land in the row above.
    click(sep.left + 5, (sep.bottom + sep.top) / 2);  // the separator is inert: the menu only closes
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(open_menu, -1);
    EXPECT_EQ(mouse_clicked, 1);  // and the click reaches the screen below
    open_menu = 0;
    const MenuRect quit = item_box(0, 2);
    click(quit.left + 5, quit.bottom + 5);
    // ASSERT, because reading commands[0] from an empty list would be undefined.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], 316);
    EXPECT_EQ(open_menu, -1);
    EXPECT_EQ(mouse_clicked, 0);
}

TEST_F(Menus, SubmenuHangsOnItsItemAndOpensFromIt) {
    title(0, -1, "View");
    append_menu(0, 0, 900, "Forward", 1);
    append_menu(0, 1, 0, "Outside", 1);
    // The parent is given as menu * 300 + item, here item 1 of menu 0. What menu_parent keeps is
    // the menu alone, so 0 is expected below, not 1.
    title(1, 0 * 300 + 1, "Outside");
    append_menu(1, 0, 909, "Chase", 1);
    append_menu(1, 1, 910, "Orbit", 1);
    EXPECT_EQ(menu_parent[1], 0);
    open_menu = 0;
    const MenuRect outside = item_box(0, 1);
    click(outside.left + 5, outside.bottom + 5);
    // Choosing an item that carries a submenu opens the submenu in place of its parent and sends
    // no command.
    EXPECT_EQ(open_menu, 1);
    EXPECT_TRUE(commands.empty());
    const MenuRect orbit = item_box(1, 1);
    click(orbit.left + 5, orbit.bottom + 5);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], 910);
}

TEST_F(Menus, HoverSwitchesBarMenusOnlyOnTheFlightScreen) {
    title(0, -1, "File");
    title(1, -1, "View");
    append_menu(0, 0, 300, "Open", 1);
    append_menu(1, 0, 900, "Forward", 1);
    open_menu = 0;
    mouse_pos[0] = menu_title_rect[1].left + 3;
    mouse_pos[1] = menu_title_rect[1].bottom + 3;
    MACIBM_menu_hover();
    EXPECT_EQ(open_menu, 1);
    // The choice-list pop-up is not a bar menu.
    open_menu = capacity::popup_menu_index;
    mouse_pos[0] = menu_title_rect[0].left + 3;
    MACIBM_menu_hover();
    EXPECT_EQ(open_menu, capacity::popup_menu_index);
    // The pointer still rests on the File title, which would switch the menu on the flight screen;
    // with another window current, View has to stay open.
    current_window = 3;
    open_menu = 1;
    MACIBM_menu_hover();
    EXPECT_EQ(open_menu, 1);
    EXPECT_TRUE(commands.empty());
}

TEST_F(Menus, CloseBoxesAndReturnCloseApplicationWindows) {
    fatal_alerts_throw = false;
    MACIBM_open_window(3);
    mouse_pos[0] = 5;
    // The close box is in the top left corner. The height is read after the window was opened, so
    // the click follows whatever size it has then.
    mouse_pos[1] = window_rect[3] - 5;
    mouse_clicked = 1;
    MACIBM_handleclick(0);
    EXPECT_EQ(current_window, 0);
    MACIBM_open_window(1);
    mouse_pos[0] = 500;
    mouse_pos[1] = 300;
    // The argument 1 stands for the Return key. The pointer is far from the close box, so only the
    // key can have closed the window.
    MACIBM_handleclick(1);
    EXPECT_EQ(current_window, 0);
    MACIBM_open_window(3);
    mouse_pos[0] = 200;
    mouse_pos[1] = 100;
    mouse_clicked = 1;
    MACIBM_handleclick(0);
    EXPECT_EQ(current_window, 3);  // a click inside the window is the screen's
}

TEST_F(Menus, ReturnOnTheFlightScreenOpensTheTitleUnderThePointer) {
    title(0, -1, "File");
    mouse_pos[0] = menu_title_rect[0].left + 3;
    mouse_pos[1] = menu_title_rect[0].bottom + 3;
    MACIBM_handleclick(1);
    EXPECT_EQ(open_menu, 0);
}

TEST_F(Menus, DrawingShowsTheBarOnlyNearTheTop) {
    title(0, -1, "File");
    append_menu(0, 0, 300, "Open[O]", 1);
    mouse_pos[0] = 500;
    mouse_pos[1] = 300;
    // A help text would draw its own panel and add ink that has nothing to do with the bar.
    help_text.clear();
    gl().reset_frame();
    MACIBM_draw_menus();
    EXPECT_EQ(gl().count_ink(0, 740, 1024, 28), 0);
    mouse_pos[1] = 760;
    // The picture is wiped before each drawing, or ink from the one before would be counted again.
    gl().reset_frame();
    MACIBM_draw_menus();
    EXPECT_GT(gl().count_ink(0, 745, 1024, 23), 1000);
    // An open menu shows its items, the hint at the right of its row.
    open_menu = 0;
    mouse_pos[1] = 300;
    gl().reset_frame();
    MACIBM_draw_menus();
    const MenuRect& r = item_box(0, 0);
    EXPECT_GT(gl().count_ink(static_cast<int>(r.left), static_cast<int>(r.bottom), 40, 12), 0);
}

TEST_F(Menus, HoverHelpPanelHeightFollowsTheTextLength) {
    struct Case {
        size_t length;
        // 10 and 120 letters give the same 60, so a short text does not shrink the panel below
        // that height.
        float height;
    } cases[] = {{120, 60}, {1000, 200}, {10, 60}, {700, 160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        help_text = std::string(c.length, 'a');
        mouse_pos[0] = 500;
        mouse_pos[1] = 100;
        mouse_active_time = -10;
        real_time = 0;
        open_menu = -1;
        // The help box is cut from the sheet's square at 304..404 x 358..458; its outer height is
        // the text height + 20 plus the box's margins (14 below, 4 above).
        float bottom = 1e9f, top = -1e9f, left = 1e9f;
        for (const DrawnBox& p : record_boxes([] { MACIBM_draw_menus(); })) {
            // Other boxes may be drawn in the same pass, so only those cut from the help box's
            // square count. If none matched, the start values would make the height hugely
            // negative and the check would fail.
            if (p.s0 < 303.9f || p.s1 > 404.1f || p.t0 < 357.9f || p.t1 > 458.1f) continue;
            bottom = std::min(bottom, p.y0), top = std::max(top, p.y1), left = std::min(left, p.x0);
        }
        // For 120 letters the box runs from 100 - 10 - 14 = 76 up to 174, which is 60 + 20 + 18 =
        // 98 high.
        EXPECT_NEAR(top - bottom, c.height + 20 + 18, 0.01);
        EXPECT_NEAR(bottom, 100 - 10 - 14, 0.01);
        EXPECT_NEAR(left, 100 - 10 - 9, 0.01);  // anchor x = mouse x - 400
    }
    help_text.clear();
}

// The item boxes (some 7 MB) are zero until the menus are set up, so they take no room in the
// program's initialised data; setting up puts every box out of reach.
TEST(MenuTables, TakeNoRoomInTheProgramsInitialisedData) {
    FILE* nm = popen("nm -S --defined-only '" ASTRELLE_BINARY "' 2>/dev/null", "r");
    // popen fails only if the shell cannot be started; a missing nm shows up later, in the status
    // from pclose.
    ASSERT_NE(nm, nullptr);
    std::string kind;
    char line[4096];
    while (std::fgets(line, sizeof line, nm)) {
        const std::string l(line);
        // "address size kind name"
        if (l.find(" menu_item_rect") == std::string::npos) continue;
        const std::size_t name = l.rfind(' ');
        // The kind is the single letter before the last space: in "... B menu_item_rect" that
        // space is at name, so the letter is at name - 1.
        if (name >= 2) kind = l.substr(name - 1, 1);
    }
    const int status = pclose(nm);
    if (status != 0 && kind.empty()) GTEST_SKIP() << "nm is not there";
    ASSERT_FALSE(kind.empty()) << "menu_item_rect not found in " ASTRELLE_BINARY;
    // nm marks zero-initialised data with B, or b for a local symbol. Such data takes no room in
    // the program file, whereas a D would mean that the whole table is stored there.
    EXPECT_TRUE(kind == "B" || kind == "b") << "menu_item_rect is in section kind " << kind;

    // One box is changed first, so that the check shows clearing overwrites used boxes too. The
    // last box of the table is checked as well, to show that clearing reaches the end.
    menu_item_rect[5].left = 1;
    clear_menu_tables();
    for (const MenuRect* box : {&menu_item_rect[5], &menu_item_rect.back(), &menu_title_rect[0]}) {
        EXPECT_FLOAT_EQ(box->left, -9999);
        EXPECT_FALSE(box->contains(0, 0));
    }
}

}  // namespace
