// The folder scan and the in-program open and save dialogs. The dialog rescans its folder on every
// pass, so files written or removed while it is shown appear or vanish at once.
#include "Common/Files/io_opensave.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_pacing.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph_colour.h"
#include "Common/Graph/hl_graph_text.h"

std::string file_names[capacity::folder_entries];
std::string file_paths[capacity::folder_entries];
int file_types[capacity::folder_entries];
int dialog_path_choice = 0;

namespace {

constexpr const char* unit_name = "Common/Files/io_utils";
constexpr int max_entries = capacity::folder_entries - 1;  // entry 0 stays empty
constexpr int max_path = capacity::text_buffer - 1;        // longest text a buffer holds
constexpr std::size_t saved_name_length = 30;              // the save dialog's name bar

int scanned_count = 0;  // entries the last scan filled

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

bool is_separator(char c) { return c == '/' || c == ':' || c == '\\'; }

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// The text of a folder in the pop-up: '-' separates the pop-up's items, so a '-' of the name shows
// as a blank; the list refuses '|', so it shows as '-'.
std::string choice_text(const std::string& folder_name) { return replaced(replaced(folder_name, '-', ' '), '|', '-'); }

// Switches windows with the pointer kept on the same spot of the screen: the mouse position is held
// in the current window's units until the next pointer motion.
void open_window_keeping_pointer(int id) {
    const float dx = window_rect[0], dy = window_rect[1];
    MACIBM_open_window(id);
    for (float* p : {mouse_pos, mouse_prev_pos}) {
        p[0] += dx - window_rect[0];
        p[1] += dy - window_rect[1];
    }
}

// The folder pop-up of one pass: the choice text handed to the list and the folder of every item
// the list makes of it (an item per '-' separated part, so a folder name that shows a '-' has
// several items, all leading into it).
struct PathChoices {
    std::string text;
    std::vector<std::string> item_folders;

    // Adds a choice unless the text would pass a text buffer or the list's item limit.
    void add(const std::string& shown, const std::string& folder) {
        const std::size_t parts = 1 + static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '-'));
        const std::size_t length = text.size() + (text.empty() ? 0 : 1) + shown.size();
        if (length > static_cast<std::size_t>(max_path)) return;
        if (item_folders.size() + parts > static_cast<std::size_t>(capacity::choice_items)) return;
        if (!text.empty()) text += '-';
        text += shown;
        item_folders.insert(item_folders.end(), parts, folder);
    }
};

// The base folder, every folder on the way from it to the dialog folder (drawn as the path above
// the list), and the listed sub-folders.
PathChoices build_path_choices(int count) {
    PathChoices choices;
    choices.add("Corvane folder", base_folder);
    const std::string& folder = dialog_folder;
    std::size_t start = folder.compare(0, base_folder.size(), base_folder) == 0 ? base_folder.size() : 0;
    int depth = 0;
    for (std::size_t i = start; i < folder.size(); ++i) {
        if (!is_separator(folder[i])) continue;
        const std::string component = folder.substr(start, i - start);
        start = i + 1;
        if (component.empty()) continue;
        ++depth;
        OGL_draw_string(40, 20.0f + 10 * depth, 415.0f - 10 * depth, replaced(component, '-', ' '), 9999, 100);
        choices.add(choice_text(component), folder.substr(0, i + 1));
    }
    for (int e = 1; e <= count; ++e)
        if (file_types[e] == FILE_TYPE_FOLDER) choices.add(choice_text(file_names[e]), file_paths[e]);
    return choices;
}

// The name bar of the save dialog: the typed name, at most 30 characters, and its caret.
void draw_typed_name() {
    if (std::strlen(typed_text) > saved_name_length) typed_text[saved_name_length] = '\0';
    OGL_draw_string(38, 25, 49, typed_text, 510, 100);
    const float w = OGL_string_width(typed_text);
    OGL_line(38, pulse_level, w + 26, 48, w + 26, 55);
}

// The name a confirmed save gets: the typed text, with the type's extension when it lacks it, so
// that the open dialog lists the file afterwards.
std::string saved_name(int file_type) {
    std::string name = typed_text;
    const std::string extension = file_type_extension(file_type);
    if (!extension.empty() && extension_file_type(name) != file_type) {
        std::string lower = extension;
        for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        name += lower;
    }
    return name;
}

}  // namespace

int extension_file_type(const std::string& name) {
    if (name.size() < 4) return 0;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = ascii_upper(c);
    if (tail == ".SPA") return FILE_TYPE_SHIP;
    if (tail == ".REG") return FILE_TYPE_REGION;
    if (tail == ".WAV") return FILE_TYPE_SOUND;
    if (tail == ".BMP" || tail == ".PNG") return FILE_TYPE_IMAGE;
    for (int type = 2; type <= 20; ++type) {
        if ((type > 12 && type < 17) || type == 18 || type == 19) continue;
        if (tail == file_type_extension(type)) return type;
    }
    return 0;
}

int file_is_listed(int entry, int wanted_type) {
    if (entry < 1 || entry > max_entries) return 0;
    const std::string& name = file_names[entry];
    // An entry whose path does not fit a text buffer could be neither opened nor entered.
    if (file_paths[entry].size() > static_cast<std::size_t>(max_path)) return 0;
    // A folder stays a folder whatever its name ends in: it is entered, never opened as a file.
    if (file_types[entry] != FILE_TYPE_FOLDER) file_types[entry] = extension_file_type(name);
    if (name.empty() || name[0] == '.') return 0;
    const int type = file_types[entry];
    return (type == FILE_TYPE_FOLDER || type == wanted_type || wanted_type == FILE_TYPE_ANY) ? 1 : 0;
}

int scan_folder(int wanted_type) {
    if (dialog_folder.empty() || !is_separator(dialog_folder.back())) {
        MACIBM_alert(0, "Working path does not appear to be a directory!",
                     "This is not consistent with my labelling practices!",
                     "I need to end all paths with the directory indicator!",
                     "See the instrument-check in Frameforge for example.", ALERT_FATAL, unit_name, 333);
        return 0;
    }
    for (int e = 1; e <= scanned_count; ++e) {
        file_names[e].clear();
        file_paths[e].clear();
        file_types[e] = 0;
    }
    scanned_count = 0;
    std::string native = dialog_folder;
    convert_path(native);
    std::unique_ptr<DIR, DirCloser> dir(opendir(native.c_str()));
    if (!dir) return 0;

    int count = 0;
    int touched = 0;  // highest entry written, listed or not
    while (const dirent* entry = readdir(dir.get())) {
        if (count >= max_entries) break;
        const int e = count + 1;  // a dropped entry frees its number for the next one
        touched = std::max(touched, e);
        file_names[e] = entry->d_name;
        file_paths[e] = dialog_folder + entry->d_name;
        file_types[e] = 0;
        struct stat info {};
        if (stat((native + entry->d_name).c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            file_types[e] = FILE_TYPE_FOLDER;
            file_paths[e] += '/';
        }
        if (file_is_listed(e, wanted_type)) count = e;
    }

    struct Entry {
        std::string name, path;
        int type;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int e = 1; e <= count; ++e) entries.push_back({std::move(file_names[e]), std::move(file_paths[e]), file_types[e]});
    // Byte order: upper-case names before lower-case ones; equal names keep the folder's order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (int e = 1; e <= count; ++e) {
        Entry& from = entries[static_cast<std::size_t>(e - 1)];
        file_names[e] = std::move(from.name);
        file_paths[e] = std::move(from.path);
        file_types[e] = from.type;
    }
    for (int e = count + 1; e <= touched; ++e) {
        file_names[e].clear();
        file_paths[e].clear();
        file_types[e] = 0;
    }
    scanned_count = count;
    return count + 1;
}

int opensave(int window, int file_type, std::string& name, std::string& path) {
    if (window != WINDOW_OPEN && window != WINDOW_SAVE) return 0;
    const int caller = current_window;
    if (file_type == FILE_TYPE_SHIP) dialog_folder = spaceships_folder;
    if (file_type == FILE_TYPE_REGION) dialog_folder = regions_folder;
    convert_path(dialog_folder);

    int count = scan_folder(file_type) - 1;
    int middle = (count + 1) / 2, hovered = middle;
    open_window_keeping_pointer(window);
    // The click or key that opened the dialog must not also act in it.
    return_pressed = 0;
    strcpy_checked(name, typed_text);

    // Back to the caller's window with the outcome.
    auto leave = [&](int result) {
        open_window_keeping_pointer(caller);
        return result;
    };
    // A folder change shows the new folder from its middle entry.
    auto enter = [&](const std::string& folder) {
        if (folder.size() > static_cast<std::size_t>(max_path)) return;
        dialog_folder = folder;
        middle = hovered = scan_folder(file_type) / 2;
    };

    while (current_window == window) {
        if (!frame_draws()) {
            MACIBM_run_frame();
            continue;
        }
        OGL_draw_background();
        BTN_window_frame(1, 19);
        count = scan_folder(file_type) - 1;
        const int row_clicked = big_name_list(window, 20, 180, &middle, &hovered, 0, count);
        BTN_frame2(15, 20, 300, 280, 120, "");
        BTN_frame1(9, 160, 52, 280, 0);
        if (window == WINDOW_SAVE) {
            draw_typed_name();
        } else if (hovered >= 0 && hovered <= count) {
            OGL_draw_string(38, 25, 49, file_names[hovered], 510, 100);
        }

        const PathChoices choices = build_path_choices(count);
        const int items = static_cast<int>(choices.item_folders.size());
        dialog_path_choice = std::clamp(dialog_path_choice, 0, items - 1);
        for (int i = 0; i < items; ++i)
            if (choices.item_folders[static_cast<std::size_t>(i)] == dialog_folder) dialog_path_choice = i;
        if (BTN_text_list(window_rect[2] / 2, 438, &dialog_path_choice, choices.text, "")) {
            enter(choices.item_folders[static_cast<std::size_t>(dialog_path_choice)]);
        } else {
            // A save needs a name, and its path must fit a text buffer; until then Return acts as
            // in the open dialog.
            const std::string save_name = saved_name(file_type);
            const bool can_save = typed_text[0] != '\0' &&
                                  dialog_folder.size() + save_name.size() <= static_cast<std::size_t>(max_path);
            if (window == WINDOW_SAVE && return_pressed && can_save) {
                name = save_name;
                path = dialog_folder + save_name;
                return leave(1);
            }
            // Only a real listed entry counts: never the empty row 0, nor a row past the list.
            if ((row_clicked || return_pressed) && hovered >= 1 && hovered <= count) {
                const int type = file_types[hovered];
                if (type == FILE_TYPE_FOLDER) {
                    enter(file_paths[hovered]);
                } else if (window == WINDOW_OPEN && !file_names[hovered].empty() &&
                           (type == file_type || file_type == FILE_TYPE_ANY)) {
                    name = file_names[hovered];
                    path = file_paths[hovered];
                    return leave(1);
                }
            }
        }
        if (BTN_button(45, 28, 0, 1, text_strings[606])) return leave(0);
        MACIBM_run_frame();
    }
    return 0;
}

int opensave_chars(int window, int file_type, char* name, char* path) {
    std::string n(name, strnlen(name, capacity::text_buffer));
    std::string p(path, strnlen(path, capacity::text_buffer));
    if (!opensave(window, file_type, n, p)) return 0;
    if (!check_text_length(n) || !check_text_length(p)) return 0;
    strcpy_checked(n, name);
    strcpy_checked(p, path);
    return 1;
}
