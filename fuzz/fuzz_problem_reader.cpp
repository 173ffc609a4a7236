// libFuzzer target: any text given to the problem file reader gives problems or an error,
// never a crash; what it read, written in the canonical form, reads again.
#include "problems/problem_collection.h"
#include "problems/problem_file.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

bool Read(const std::string& text, TChessProblemCollection& collection)
{
    try {
        ReadProblemFileText(text, collection);
        return true;
    } catch (const std::string&) {
    } catch (const std::wstring&) {
    } catch (const std::exception&) {
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TChessProblemCollection collection;
    Read(std::string(reinterpret_cast<const char*>(data), size), collection);
    if (collection.m_mapProblems.empty())
        return 0;
    const std::string written = FormatProblemFileText(collection.m_mapProblems, true);
    TChessProblemCollection again;
    if (!Read(written, again) || again.m_mapProblems.size() != collection.m_mapProblems.size() ||
        FormatProblemFileText(again.m_mapProblems, true) != written)
        std::abort(); // the writer wrote something that does not read back
    return 0;
}
