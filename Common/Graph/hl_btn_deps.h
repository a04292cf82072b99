// What the widgets, windows and menus use of the rest of the program, in one include.
#pragma once

#include <string>

#include "Astrelle/app_state.h"
#include "Astrelle/camera.h"
#include "Astrelle/space_main.h"
#include "Common/GenC/hl_dataout.h"
#include "Common/GenC/hl_math_fun.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_language.h"
#include "Common/GenH/hl_string.h"
#include "Common/Files/io_opensave.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/Graph/hl_graph.h"
#include "Common/JoyNetSoundHard/hl_joy.h"
#include "Common/JoyNetSoundHard/hl_sound.h"
