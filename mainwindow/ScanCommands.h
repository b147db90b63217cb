#pragma once
// The main window's Tools commands that keep the library in step with the files: "Check For
// NewFiles", the three tag rescans, "Get Lyriced Files", the two mood generations and "Find
// Duplicates". frmMain's menu handlers of the same names call these; each is a whole command
// with its questions and its failure block.

namespace scancommands {

void mnuCheckForNewFiles_Click();
// Names the tracks the library keeps though their files are not there, where they are and how
// many, and removes them when the user says so.
void mnuRemoveKeptTracks_Click();
void mnuReScanid3TrackNumber_Click();
void mnuRescanMp3Genres_Click();
void mnuRescanId3TagYears_Click();
void mnuGetLyricedFiles_Click();
void mnuGenerateMoods_Click();
void mnuGenerateMoodsonSelectedFiles_Click();
void mnuFindDuplicates_Click();

}  // namespace scancommands
