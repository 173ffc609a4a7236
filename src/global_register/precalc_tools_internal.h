// What the precalculated-data tools share: their boxes, status text and captions through the
// window's handlers (standard output without a window).
#pragma once

#include <cstdint>
#include <string>

class TChessProblem;

namespace precalc_tools {

int ShowBox(const std::string& text, const std::string& caption, unsigned buttons);
void SetStatus(const std::wstring& text);
void Repaint();
void PumpMessages();
void WriteLog(const std::string& line);
void MarkProblemSolving(bool bOn);
void ClearRedoList();
void CopyToClipboard(const std::string& text);

// "Information", "Question" and "Error" in the user-interface language.
std::string InformationCaption();
std::string QuestionCaption();
std::string ErrorCaption();
// A text chosen by the user-interface language, as narrow text.
std::string ByLanguage(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian);

// The engine state of the tool's problem; running when the tool has none.
uint8_t EngineState(const TChessProblem* problem);
// Sleeps while paused; a stop throws the tools' "Break loop".
void PollEngineState(const TChessProblem* problem);

} // namespace precalc_tools
