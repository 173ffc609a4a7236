// Every test program keeps the program's own files (settings, logs, solved-problem and cache
// folders) in a fresh folder of its own: XDG_DATA_HOME points there before any test runs, so no
// test ever writes into the real home folder, and the folder is removed when the program ends.
// The test's own scratch files (testing::TempDir()) go to a folder inside it, so that test runs at
// the same time on one machine never share a file.
// The online tablebase client asks only servers on 127.0.0.1: no test reaches the outside.
#include "tablebase/lichess_http.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class TIsolatedUserData {
public:
    TIsolatedUserData()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-user-data-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort(); // never fall back to the real home folder
        m_sPath = pattern;
        ::setenv("XDG_DATA_HOME", m_sPath.c_str(), 1);
        const std::string scratch = m_sPath + "/scratch/";
        std::error_code error;
        if (!std::filesystem::create_directory(scratch, error))
            std::abort();
        ::setenv("TEST_TMPDIR", scratch.c_str(), 1);
        g_bLiChessLoopbackOnly.store(true);
    }
    ~TIsolatedUserData()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_sPath, ignored);
    }

private:
    std::string m_sPath;
};

const TIsolatedUserData g_IsolatedUserData;

} // namespace
