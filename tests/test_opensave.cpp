// The folder scan and the open/save dialog on a temporary folder tree. The dialogs run on the real
// frame loop; a scripted clock plays the user's part pass by pass: the pointer, clicks through the
// real click handler, and keys through the key mapping.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/init.h"
#include "Astrelle/ship_design.h"
#include "Astrelle/space_main.h"
#include "Common/Files/io_opensave.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph.h"
#include "support/gl_context.h"
#include "support/scripted_clock.h"
#include "support/scripted_steps.h"

namespace fs = std::filesystem;

namespace {

void touch(const fs::path& p, const std::string& text = "x") {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names the last scan listed, entry 1 on.
std::vector<std::string> listed(int scan_result) {
    std::vector<std::string> out;
    for (int e = 1; e < scan_result; ++e) out.push_back(file_names[e]);
    return out;
}

// A folder tree under a fresh working folder, laid out as the program's resource tree:
//   Astrelle Resources/spaceships: ship files in several letter cases, a hidden one, other kinds,
//   and the folders "sub", "a|b", "x-y", "empty" and "old.spa";
//   Astrelle Resources/regions: one region file.
class FolderTree {
public:
    FolderTree() {
        saved_cwd_ = fs::current_path();
        root_ = fs::temp_directory_path() / ("astrelle_dialog_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        ships_ = root_ / "Astrelle Resources" / "spaceships";
        fs::create_directories(ships_);
        for (const char* f : {"b.spa", "A.SPA", "a.spa", "Zed.Spa", "notes.txt", ".hidden.spa", "route.reg"})
            touch(ships_ / f);
        for (const char* d : {"sub", "a|b", "x-y", "empty", "old.spa"}) fs::create_directory(ships_ / d);
        touch(ships_ / "sub" / "inner.spa");
        touch(ships_ / "a|b" / "piped.spa");
        fs::create_directories(root_ / "Astrelle Resources" / "regions");
        touch(root_ / "Astrelle Resources" / "regions" / "course.reg");
        fs::current_path(root_);
        build_folder_table();
    }
    ~FolderTree() {
        fs::current_path(saved_cwd_);
        fs::remove_all(root_);
        build_folder_table();
    }
    const fs::path& ships() const { return ships_; }
    const fs::path& root() const { return root_; }

private:
    fs::path saved_cwd_, root_, ships_;
};

const std::string ships_folder = "./Astrelle Resources/spaceships/";

// ---- The scan, without drawing -------------------------------------------------------------------

class FolderScan : public ::testing::Test {
protected:
    void SetUp() override { fatal_alerts_throw = true; }
    void TearDown() override { fatal_alerts_throw = false; }
    FolderTree tree;
};

TEST_F(FolderScan, ListsSubFoldersAndFilesOfTheWantedTypeInByteOrder) {
    dialog_folder = ships_folder;
    const int result = scan_folder(FILE_TYPE_SHIP);
    const std::vector<std::string> expected = {"A.SPA", "Zed.Spa", "a.spa", "a|b", "b.spa",
                                               "empty", "old.spa", "sub",   "x-y"};
    EXPECT_EQ(listed(result), expected);
    EXPECT_EQ(result, static_cast<int>(expected.size()) + 1);
    EXPECT_TRUE(file_names[0].empty());  // row 0 is always empty
    EXPECT_EQ(file_paths[1], ships_folder + "A.SPA");
    EXPECT_EQ(file_types[1], FILE_TYPE_SHIP);
    // Folders carry a trailing separator and stay folders whatever their name ends in.
    EXPECT_EQ(file_paths[8], ships_folder + "sub/");
    EXPECT_EQ(file_types[8], FILE_TYPE_FOLDER);
    EXPECT_EQ(file_types[7], FILE_TYPE_FOLDER);  // "old.spa"
}

TEST_F(FolderScan, TypeFilterHiddenEntriesAndEveryFile) {
    struct Case {
        int type;
        std::vector<std::string> names;
    } cases[] = {
        {FILE_TYPE_REGION, {"a|b", "empty", "old.spa", "route.reg", "sub", "x-y"}},
        {FILE_TYPE_ANY,
         {"A.SPA", "Zed.Spa", "a.spa", "a|b", "b.spa", "empty", "notes.txt", "old.spa", "route.reg", "sub", "x-y"}},
        {FILE_TYPE_IMAGE, {"a|b", "empty", "old.spa", "sub", "x-y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        dialog_folder = ships_folder;
        EXPECT_EQ(listed(scan_folder(c.type)), c.names);
    }
    // The resource-path form of the folder is read too.
    dialog_folder = spaceships_folder;
    EXPECT_EQ(scan_folder(FILE_TYPE_SHIP), 10);
}

TEST_F(FolderScan, ARescanOfASmallerFolderLeavesNoStaleRows) {
    dialog_folder = ships_folder;
    ASSERT_EQ(scan_folder(FILE_TYPE_ANY), 12);
    dialog_folder = ships_folder + "sub/";
    EXPECT_EQ(scan_folder(FILE_TYPE_ANY), 2);
    for (int e = 2; e < 12; ++e) {
        EXPECT_TRUE(file_names[e].empty()) << e;
        EXPECT_EQ(file_types[e], 0) << e;
    }
    dialog_folder = "./no such folder/";
    EXPECT_EQ(scan_folder(FILE_TYPE_ANY), 0);  // cannot be opened: an empty list
    EXPECT_TRUE(file_names[1].empty());
}

TEST_F(FolderScan, EntriesWhosePathWouldNotFitAreLeftOut) {
    // A folder whose own path leaves room for short names only.
    std::string folder = ships_folder;
    fs::path deep = tree.ships();
    for (int i = 0; i < 2; ++i) {
        const std::string part(200, static_cast<char>('p' + i));
        deep /= part;
        folder += part + "/";
    }
    fs::create_directories(deep);
    ASSERT_EQ(folder.size(), 434u);
    touch(deep / (std::string(61, 'f') + ".spa"));  // path of 499 characters: fits
    touch(deep / (std::string(62, 'g') + ".spa"));  // 500: left out
    fs::create_directory(deep / std::string(64, 'h'));  // 499 with its separator: fits
    fs::create_directory(deep / std::string(65, 'i'));  // 500: left out
    dialog_folder = folder;
    const int result = scan_folder(FILE_TYPE_SHIP);
    ASSERT_EQ(result, 3);
    EXPECT_EQ(file_names[1], std::string(61, 'f') + ".spa");
    EXPECT_EQ(file_paths[1].size(), 499u);
    EXPECT_EQ(file_names[2], std::string(64, 'h'));
    EXPECT_EQ(file_paths[2].size(), 499u);
}

TEST_F(FolderScan, AFolderWithoutItsSeparatorIsFatal) {
    dialog_folder = "./Astrelle Resources/spaceships";
    try {
        scan_folder(FILE_TYPE_SHIP);
        FAIL() << "no fatal alert";
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "Working path does not appear to be a directory!");
        EXPECT_EQ(e.line4, "See the instrument-check in Frameforge for example.");
        EXPECT_STREQ(e.file, "Common/Files/io_utils");
        EXPECT_EQ(e.line, 333);
    }
}

TEST_F(FolderScan, ExtensionsNameTheirTypesInAnyCase) {
    const std::pair<const char*, int> cases[] = {
        {"x.spa", 13}, {"x.SpA", 13}, {"x.reg", 14}, {"x.wav", 15}, {"x.bmp", 16}, {"x.PNG", 16},
        {"x.txt", 0},  {"spa", 0},    {".spa", 13},  {"x.spax", 0},  {"", 0}};
    for (const auto& [name, type] : cases) EXPECT_EQ(extension_file_type(name), type) << name;
}

// ---- The dialogs on the frame loop ---------------------------------------------------------------

using scripted::click;
using scripted::key;
using scripted::play;
using scripted::point;
using scripted::pop_up_items;
using scripted::Steps;
using scripted::operator+;
constexpr auto row_y = scripted::dialog_row_y;
constexpr auto cancel = scripted::dialog_cancel;
constexpr auto pop_up_choice = scripted::dialog_pop_up_choice;

class Dialog : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;  // no display: the body would draw without a context
        gl().reset_frame();
        fatal_alerts_throw = true;
        xwin_size[0] = 1024;
        xwin_size[1] = 768;
        scripted::take_frame_loop();
        MACIBM_open_window(0);
        typed_text[0] = '\0';
        dialog_path_choice = 0;
        popup_list_id = popup_chosen_id = 0;
        tree = std::make_unique<FolderTree>();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        tree.reset();
        scripted::release_frame_loop();
        fatal_alerts_throw = false;
    }

    std::unique_ptr<FolderTree> tree;
};

TEST_F(Dialog, OpenStartsInTheShipsFolderAndAClickOnAFileChoosesIt) {
    // Nine entries: the list starts with entry 5 ("b.spa") on its middle row.
    int window_seen = -1;
    play({[&] {
              window_seen = current_window;
              return point(100, row_y(2, 5));  // hovering alone chooses nothing
          },
          [] { return click(100, row_y(0, 5)); },  // the empty row 0: nothing but a scroll
          [] { return click(100, row_y(2, 0)); }});  // "Zed.Spa"
    std::string name = "before", path = "before path";
    ASSERT_EQ(opensave(WINDOW_OPEN, FILE_TYPE_SHIP, name, path), 1);
    EXPECT_EQ(window_seen, WINDOW_OPEN);
    EXPECT_EQ(name, "Zed.Spa");
    EXPECT_EQ(path, ships_folder + "Zed.Spa");
    EXPECT_EQ(current_window, 0);  // back where it was opened
    EXPECT_EQ(dialog_folder, ships_folder);
}

TEST_F(Dialog, ReturnOpensTheHoveredFileAndEntersTheHoveredFolder) {
    // "sub" is entry 8; inside it, "inner.spa" is the only entry (the list starts on it).
    play({[] { return point(100, row_y(8, 5)); }, [] { return key("Return"); },
          [] { return point(100, row_y(1, 1)); }, [] { return key("Return"); }});
    char name[capacity::text_buffer] = "hornet.spa", path[capacity::text_buffer] = "old";
    ASSERT_EQ(opensave_chars(WINDOW_OPEN, FILE_TYPE_SHIP, name, path), 1);
    EXPECT_STREQ(name, "inner.spa");
    EXPECT_EQ(std::string(path), ships_folder + "sub/inner.spa");
}

TEST_F(Dialog, AnEmptyFolderIgnoresReturnAndCancelChangesNothing) {
    int window_during = -1;
    play({[] { return click(100, row_y(6, 5)); },  // "empty": entered
          [] { return point(100, 180); }, [] { return key("Return"); }, [] { return key("Return"); },
          [] { return click(100, 180); },
          [&] {
              window_during = current_window;
              return cancel();
          }});
    MACIBM_open_window(3);
    char name[capacity::text_buffer] = "hornet.spa", path[capacity::text_buffer] = "keep:hornet.spa";
    EXPECT_EQ(opensave_chars(WINDOW_OPEN, FILE_TYPE_SHIP, name, path), 0);
    EXPECT_EQ(window_during, WINDOW_OPEN);  // Return and clicks in the empty folder did nothing
    EXPECT_STREQ(name, "hornet.spa");
    EXPECT_STREQ(path, "keep:hornet.spa");
    EXPECT_EQ(current_window, 3);
    EXPECT_EQ(dialog_folder, ships_folder + "empty/");
}

TEST_F(Dialog, APipeInAFolderNameShowsAsADashAndTheFolderCanBeBrowsed) {
    std::vector<std::string> top_items, inner_items;
    // Records the items of the pop-up, then closes it with a click beside it.
    auto record = [&](std::vector<std::string>& into) {
        return Steps{[] { return click(170.5f + 10, 438 + 3); },
                     [&into] {
                         if (open_menu != capacity::popup_menu_index) return false;
                         into = pop_up_items();
                         return click(500, 10);
                     }};
    };
    play(record(top_items)
         + pop_up_choice("x y")         // a '-' of a name shows as a blank: the folder "x-y"
         + pop_up_choice("spaceships")  // back up
         + pop_up_choice("b")           // "a|b" shows as "a-b": either part enters it
         + record(inner_items)
         + Steps{[] { return point(100, row_y(1, 1)); }, [] { return key("Return"); }});
    std::string name, path;
    ASSERT_EQ(opensave(WINDOW_OPEN, FILE_TYPE_SHIP, name, path), 1);
    EXPECT_EQ(path, ships_folder + "a|b/piped.spa");
    const std::vector<std::string> top = {"Corvane folder", "Astrelle Resources", "spaceships", "a", "b",
                                          "empty", "old.spa", "sub", "x y"};
    EXPECT_EQ(top_items, top);
    // Inside "a|b": the base folder, the two folders on the way, the folder itself in two parts.
    const std::vector<std::string> inner = {"Corvane folder", "Astrelle Resources", "spaceships", "a", "b"};
    EXPECT_EQ(inner_items, inner);
    EXPECT_EQ(dialog_path_choice, 4);  // the last part of the folder shown
}

TEST_F(Dialog, ThePopUpLeadsUpTheTree) {
    // Every file: eleven entries, "sub" the tenth, entry 6 on the middle row.
    dialog_folder = ships_folder;
    play(Steps{[] { return click(100, row_y(10, 6)); }}  // "sub"
         + pop_up_choice("Astrelle Resources") + pop_up_choice("regions")
         + Steps{[] { return point(100, row_y(1, 1)); }, [] { return key("Return"); }});
    std::string name, path;
    ASSERT_EQ(opensave(WINDOW_OPEN, FILE_TYPE_ANY, name, path), 1);
    EXPECT_EQ(path, "./Astrelle Resources/regions/course.reg");
    // A region dialog starts in the regions folder whatever the last one showed.
    play({cancel});
    dialog_folder = ships_folder;
    EXPECT_EQ(opensave(WINDOW_OPEN, FILE_TYPE_REGION, name, path), 0);
    EXPECT_EQ(dialog_folder, "./Astrelle Resources/regions/");
    // Any other type opens where the last dialog was left.
    play({cancel});
    EXPECT_EQ(opensave(WINDOW_OPEN, FILE_TYPE_ANY, name, path), 0);
    EXPECT_EQ(dialog_folder, "./Astrelle Resources/regions/");
}

TEST_F(Dialog, SaveTakesATypedNameCutTo30AndGivesItTheExtension) {
    struct Case {
        std::string keys;
        std::string saved;
    } cases[] = {{"fresh", "fresh.spa"},
                 {"done.spa", "done.spa"},
                 {std::string(40, 'q'), std::string(30, 'q') + ".spa"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        Steps steps;
        for (int i = 0; i < 6; ++i) steps.push_back([] { return key("BackSpace"); });  // clear "hornet"
        steps.push_back([] { return key("BackSpace"); });
        for (char ch : c.keys) {
            const std::string k = ch == '.' ? "period" : std::string(1, ch);
            steps.push_back([k] { return key(k.c_str()); });
        }
        steps.push_back([] { return click(100, row_y(5, 5)); });  // a click on a file does nothing
        steps.push_back([] { return key("Return"); });
        play(steps);
        char name[capacity::text_buffer] = "hornet", path[capacity::text_buffer] = "old";
        ASSERT_EQ(opensave_chars(WINDOW_SAVE, FILE_TYPE_SHIP, name, path), 1);
        EXPECT_EQ(std::string(name), c.saved);
        EXPECT_EQ(std::string(path), ships_folder + c.saved);
    }
}

TEST_F(Dialog, SaveWithoutANameWaitsAndReturnEntersTheHoveredFolder) {
    int window_after_return = -1;
    play({[] { return key("BackSpace"); }, [] { return key("BackSpace"); },
          [] { return point(100, row_y(8, 5)); },  // over "sub"
          [] { return key("Return"); },            // no name yet: enters "sub"
          [&] {
              window_after_return = current_window;
              return key("n");
          },
          [] { return key("Return"); }});
    std::string name = "ab", path = "old";
    ASSERT_EQ(opensave(WINDOW_SAVE, FILE_TYPE_SHIP, name, path), 1);
    EXPECT_EQ(window_after_return, WINDOW_SAVE);
    EXPECT_EQ(name, "n.spa");
    EXPECT_EQ(path, ships_folder + "sub/n.spa");
}

TEST_F(Dialog, FileChooserReturnsTheDialogsOwnResult) {
    MACIBM_open_window(3);
    char name[capacity::text_buffer] = "agamemnon.spa", path[capacity::text_buffer] = "old path";
    // The icon of a chooser at (140, 189) is centred at (123, 192).
    auto chooser_frame = [&] {
        mouse_pos[0] = 123;
        mouse_pos[1] = 192;
        mouse_clicked = 1;
        return BTN_file_chooser_c(140, 189, name, path, FILE_TYPE_SHIP, WINDOW_OPEN, "");
    };
    play({cancel});
    EXPECT_EQ(chooser_frame(), 0);
    EXPECT_STREQ(name, "agamemnon.spa");
    EXPECT_STREQ(path, "old path");
    EXPECT_EQ(current_window, 3);
    play({[] { return click(100, row_y(3, 5)); }});  // "a.spa"
    EXPECT_EQ(chooser_frame(), 1);
    EXPECT_STREQ(name, "a.spa");
    EXPECT_EQ(std::string(path), ships_folder + "a.spa");
    EXPECT_EQ(current_window, 3);
}

// ---- The menu commands that use the dialogs ------------------------------------------------------

class DialogCommands : public Dialog {
protected:
    void SetUp() override {
        Dialog::SetUp();
        if (IsSkipped()) return;
        std::strcpy(saved_name_, ship_file_names[0]);
        std::strcpy(saved_path_, ship_file_paths[0]);
        std::strcpy(saved_region_, region_file_path);
        strcpy_checked("hornet.spa", ship_file_names[0]);
        strcpy_checked(ships_folder + "hornet.spa", ship_file_paths[0]);
        design_changed = 0;
        view_mode = -1;
    }
    void TearDown() override {
        if (!IsSkipped()) {
            std::strcpy(ship_file_names[0], saved_name_);
            std::strcpy(ship_file_paths[0], saved_path_);
            std::strcpy(region_file_path, saved_region_);
            design_changed = 0;
        }
        Dialog::TearDown();
    }

private:
    char saved_name_[capacity::text_buffer], saved_path_[capacity::text_buffer], saved_region_[capacity::text_buffer];
};

TEST_F(DialogCommands, CancelledCommandsChangeNothing) {
    world_object_count = 3;
    for (int command : {300, 303, 305}) {
        SCOPED_TRACE(command);
        play({cancel});
        APPLICATION_handlemenu(command);
        EXPECT_EQ(view_mode, -1);  // no restart without a chosen file
        EXPECT_STREQ(ship_file_names[0], "hornet.spa");
        EXPECT_EQ(std::string(ship_file_paths[0]), ships_folder + "hornet.spa");
        EXPECT_EQ(world_object_count, 3);
        EXPECT_EQ(current_window, 0);
    }
    EXPECT_FALSE(fs::exists(tree->ships() / "hornet.spa"));
}

TEST_F(DialogCommands, OpenRegionLoadsTheChosenFileAndRestarts) {
    touch(tree->root() / "Astrelle Resources" / "regions" / "course.reg", "I\n1 version\nHOOP 0 0 -500 0 0 0 50\nEND\n");
    play({[] { return click(100, row_y(1, 1)); }});
    APPLICATION_handlemenu(305);
    EXPECT_EQ(std::string(region_file_path), "./Astrelle Resources/regions/course.reg");
    EXPECT_STREQ(region_file_name, "course.reg");
    EXPECT_EQ(world_object_count, 1);
    EXPECT_EQ(view_mode, 900);
}

TEST_F(DialogCommands, SaveAsWritesTheNamedFileAndAFailedOneKeepsTheOldFile) {
    design_changed = 1;
    play({[] { return key("BackSpace"); }, [] { return key("BackSpace"); }, [] { return key("BackSpace"); },
          [] { return key("BackSpace"); }, [] { return key("Return"); }});  // "hornet.spa" -> "hornet"
    APPLICATION_handlemenu(303);
    EXPECT_STREQ(ship_file_names[0], "hornet.spa");
    EXPECT_EQ(fs::file_size(tree->ships() / "hornet.spa"), 143141u);
    EXPECT_EQ(design_changed, 0);

    // A save that cannot be written: the notice shows, the old file stays whole, the ship keeps its
    // file and its unsaved changes.
    touch(tree->ships() / "b.spa", "old ship");
    fs::create_directory(tree->ships() / "b.spa.tmp");
    design_changed = 1;
    int notice_seen = 0;
    Steps steps;
    for (int i = 0; i < 10; ++i) steps.push_back([] { return key("BackSpace"); });
    steps.push_back([] { return key("b"); });
    steps.push_back([] { return key("Return"); });
    steps.push_back([&] {
        if (current_window != WINDOW_ALERT) return false;
        ++notice_seen;
        return key("Return");
    });
    play(steps);
    APPLICATION_handlemenu(303);
    EXPECT_EQ(notice_seen, 1);
    EXPECT_EQ(slurp(tree->ships() / "b.spa"), "old ship");
    EXPECT_EQ(design_changed, 1);
    EXPECT_STREQ(ship_file_names[0], "hornet.spa");
    EXPECT_EQ(std::string(ship_file_paths[0]), ships_folder + "hornet.spa");
    EXPECT_EQ(current_window, 0);
}

}  // namespace
