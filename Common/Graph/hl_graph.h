// 2D and 3D drawing on OpenGL in panel units: one include for all of it.
#pragma once

#include "Common/Graph/hl_graph_3d.h"
#include "Common/Graph/hl_graph_colour.h"
#include "Common/Graph/hl_graph_record.h"
#include "Common/Graph/hl_graph_state.h"
#include "Common/Graph/hl_graph_text.h"
