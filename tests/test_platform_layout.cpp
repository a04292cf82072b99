// The framework stands below the simulator: no file under Common/ includes one under Astrelle/.
// The framework reaches the simulator only through the hooks of Common/GenC/hl_application.h
// (and the build links it alone with those hooks defined as empty routines: framework_alone).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The included path of a line that includes a file of the application, or an empty string.
std::string application_include(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
    at = line.find_first_of("<\"", at + 7);
    if (at == std::string::npos) return {};
    const std::size_t end = line.find_first_of(">\"", at + 1);
    if (end == std::string::npos) return {};
    const std::string path = line.substr(at + 1, end - at - 1);
    const std::size_t folder = path.find("Astrelle/");
    const bool application = folder != std::string::npos && (folder == 0 || path[folder - 1] == '/');
    return application ? path : std::string();
}

TEST(FrameworkLayout, TheCheckFindsEveryFormOfAnIncludeOfTheApplication) {
    struct Case {
        const char* line;
        bool flagged;
    } cases[] = {
        {"#include \"Astrelle/camera.h\"", true},
        {"#  include \"../Astrelle/camera.h\"", true},
        {"  #include \"../../Astrelle/init_ships.h\"  // why", true},
        {"#include <Astrelle/app_state.h>", true},
        {"#include \"Common/World/view_state.h\"", false},
        {"#include \"Common/GenC/hl_application.h\"", false},
        {"// #include \"Astrelle/camera.h\" is what the framework must not do", false},
        {"#include \"AstrelleTools/x.h\"", false},
        {"#include <array>", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!application_include(c.line).empty(), c.flagged) << c.line;
}

TEST(FrameworkLayout, NoFileOfTheFrameworkIncludesOneOfTheApplication) {
    const fs::path common = fs::path(ASTRELLE_SOURCE_DIR) / "Common";
    ASSERT_TRUE(fs::is_directory(common)) << common;
    std::vector<std::string> found;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(common)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const std::string path = application_include(line);
            if (!path.empty()) found.push_back(fs::relative(entry.path(), common.parent_path()).string() + ":" +
                                               std::to_string(n) + " includes " + path);
        }
    }
    EXPECT_GT(files, 0) << "no source files under " << common;
    for (const std::string& f : found) ADD_FAILURE() << f;
}

}  // namespace
