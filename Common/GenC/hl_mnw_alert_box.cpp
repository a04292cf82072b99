// The drawn alert box (window 996) with its modal loop, and the three-way question box (997).
// Both keep the frame loop running, so timers, events and the pulse go on while the flight,
// which runs only in the application frame, stands still.
#include <array>
#include <string>

#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenC/hl_mnw_pacing.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/Graph/hl_btn.h"
#include "Common/Graph/hl_graph.h"

namespace {

// A UI text, or a plain fallback while the language texts are not loaded yet.
std::string ui_text(int index, const char* fallback) {
    const std::string& t = text_strings[index];
    return t.empty() ? std::string(fallback) : t;
}

}  // namespace

void alert_box_loop(int return_window, const std::string& line1, const std::string& line2,
                    const std::string& line3, const std::string& line4, int kind) {
    static const std::array<const char*, 7> language_labels = {
        "|English", "|French", "|German", "|Italian", "|Spanish", "|Korean", "|Portuguese"};
    const float saved_mouse[2] = {mouse_pos[0], mouse_pos[1]};
    MACIBM_open_window(WINDOW_ALERT);
    // The key or click that raised the alert must not also accept it.
    return_pressed = 0;
    const std::array<const std::string*, 4> lines = {&line1, &line2, &line3, &line4};
    while (current_window == WINDOW_ALERT) {
        // A box that nothing has touched stays as it was drawn: the pass only keeps the loop going.
        if (frame_draws()) {
            if (kind == ALERT_LANGUAGE) window_title = "Language:";
            OGL_draw_background();
            BTN_window_frame(1, 19);
            const float width = window_rect[2];
            std::string button;
            if (kind == ALERT_LANGUAGE) {
                for (int i = 0; i < 7; ++i)
                    BTN_radio_button(width / 2 - 25, 180.0f - 20 * i, &language, i, language_labels[i]);
                button = "Accept";
            } else {
                for (int i = 0; i < 4; ++i) OGL_draw_string(37, 10, 185.0f - 40 * i, *lines[i], width - 20, 100);
                button = ui_text(602, "OK");
            }
            const bool accepted = BTN_button(width / 2, 18, 0, 1, button) || return_pressed;
            if (accepted) {
                return_pressed = 0;
                if (kind == ALERT_FATAL) break;
                MACIBM_open_window(return_window);
                mouse_pos[0] = saved_mouse[0];
                mouse_pos[1] = saved_mouse[1];
            }
        }
        if (current_window == WINDOW_ALERT) MACIBM_run_frame();
        // A signal while the box waits: nobody will accept it.
        if (termination_requested && kind != ALERT_FATAL && current_window == WINDOW_ALERT) {
            notice_after_signal(line1, line2, line3, line4);
            MACIBM_open_window(return_window);
            mouse_pos[0] = saved_mouse[0];
            mouse_pos[1] = saved_mouse[1];
        }
    }
}

int MACIBM_nuke_alert(const std::string& message, int allow_third) {
    MACIBM_open_window(WINDOW_QUESTION);
    for (;;) {
        // Another window switched in: the question was not answered.
        if (current_window != WINDOW_QUESTION) return 3;
        if (!frame_draws()) {
            MACIBM_run_frame();
            continue;
        }
        const std::string question = text_strings[610] + message + " " + text_strings[611];
        OGL_draw_background();
        BTN_window_frame(1, 19);
        const float width = window_rect[2];
        OGL_draw_string(37, 20, 125, question, width - 40, 100);
        if (BTN_button(80, 60, 0, 1, ui_text(607, "Save"))) {
            MACIBM_open_window(WINDOW_FLIGHT);
            return 1;
        }
        if (BTN_button(80, 25, 0, 1, ui_text(608, "Don't save"))) {
            MACIBM_open_window(WINDOW_FLIGHT);
            return 2;
        }
        if (allow_third && BTN_button(width - 80, 25, 0, 1, ui_text(609, "Cancel"))) {
            MACIBM_open_window(WINDOW_FLIGHT);
            return 3;
        }
        MACIBM_run_frame();
    }
}
