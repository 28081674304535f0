// Every text the program shows to its user, in one place. Texts that the
// game's community already knows from the program's windows are kept word for
// word; the rest say plainly what happened and what was left untouched.
#pragma once

#include "Version.h"

namespace msg {

inline constexpr const char* kAppTitle = "Torvex-4";
inline constexpr const char* kMainCaption = "Torvex - 4";

// Message box captions by type.
inline constexpr const char* kCaptionWarning = "Warning";
inline constexpr const char* kCaptionError = "Error";
inline constexpr const char* kCaptionInformation = "Information";
inline constexpr const char* kCaptionApplicationError = "Application Error";

// I/O error messages by system error code.
inline constexpr const char* kIoFileNotFound = "File not found";                    // 2
inline constexpr const char* kIoInvalidFilename = "Invalid filename";               // 3
inline constexpr const char* kIoTooManyOpenFiles = "Too many open files";           // 4
inline constexpr const char* kIoAccessDenied = "File access denied";                // 5
inline constexpr const char* kIoReadBeyondEnd = "Read beyond end of file";          // 100
inline constexpr const char* kIoDiskFull = "Disk full";                             // 101
inline constexpr const char* kIoInvalidNumeric = "Invalid numeric input";           // 106
inline constexpr const char* kIoFileExists = "File exists";                         // 80
inline constexpr const char* kIoTooManyLinks = "Too many levels of symbolic links"; // 1921
inline constexpr const char* kIoOther = "I/O error %d"; // any other code
// A write that would make a file larger than allowed (EFBIG, code 101). %llu:
// the process's limit on file size (ulimit -f), in bytes.
inline constexpr const char* kIoFileSizeLimit =
    "File too large: it would grow past the limit on file size of %llu bytes (ulimit -f)";
inline constexpr const char* kIoFileTooLarge =
    "File too large: it would grow past the largest file its file system allows";
// %s: the folder. Followed by ": " and the system's message.
inline constexpr const char* kCannotCreateIn = "cannot create a file in %s";
// %s: the input the output would overwrite.
inline constexpr const char* kOutputIsInput =
    "the output would overwrite %s, an input of this command: nothing was written";
// Batch mode: class name, module, address, message, optional ".".
inline constexpr const char* kBatchException = "Exception %s in module %s at %p.\r\n%s%s\r\n";

// Insertion and compiler.
inline constexpr const char* kFileNotFound = "File not found!";
inline constexpr const char* kNotMagicFile =
    "This file doesn't appear to be a valid GP4 Magic file!";
// %d: the line of the magic text file that holds the bump pair.
inline constexpr const char* kBumpWordEndsTable =
    "Line %d holds a bump word 65535 (0xFFFF), the word at which the game ends the bump table: "
    "that pair and every pair after it would be lost. Nothing was written.";
inline constexpr const char* kDone = "Done.";
inline constexpr const char* kNextBeforeMagic =
    "The track file's header is damaged: the section after the magic data starts before the "
    "magic data, or where it starts. The track file was not changed.";
inline constexpr const char* kTrackTooLarge =
    "The track file would grow beyond 4 GB. The track file was not changed.";
// %s: the backup's path, then the reason.
inline constexpr const char* kBackupFailed =
    "The backup copy %s could not be made: %s. The track file was not changed.";

// %s: the backup's path.
inline constexpr const char* kBackupIsTrack =
    "The backup copy %s would be the track file itself. Rename the track file or insert without "
    "a backup. The track file was not changed.";

// %s: the file. A file that another program holds open so that it cannot be
// replaced (Windows), after the wait for a short hold to end.
inline constexpr const char* kFileInUse =
    "%s is in use by another program. Close that program (GP4, an editor) and try again. The "
    "file was not changed.";

inline constexpr const char* kTrackChangedMeanwhile =
    "The track file was replaced by another program while it was being changed. The track file "
    "was not changed: try again.";

// Extraction.
inline constexpr const char* kNoCustomMagic = "This track file does NOT contain custom magic data!";
inline constexpr const char* kSaveMagicTitle = "Save magic data";
inline constexpr const char* kSaveMagicFilter = "GP4 magic files|*.md3|All files (*.*)|*.*";
inline constexpr const char* kSaveMagicDefaultExt = "md";

// Batch mode (console).
inline constexpr const char* kBatchUsage = "usage: torvex4 TRACK.dat MAGIC.md3  (either order)";

// Track file check and repair.
// %llu: the file's size, then the smallest size of a track file.
inline constexpr const char* kTrackTooShort =
    "Too short to be a track file: %llu bytes, where a header and a checksum take %llu. The file "
    "was not changed.";
inline constexpr const char* kTrackBeyond4Gb =
    "The track file is larger than 4 GB, so its header cannot hold the checksum's position. The "
    "file was not changed.";

// A file that cannot be a track file, refused by every command that writes
// one. %s: the file's path; the rest as each text says.
// %llu: the file's size, then the smallest size of a track file.
inline constexpr const char* kNotTrackTooShort =
    "%s is not a track file: it has %llu bytes, fewer than the %llu bytes of a track file's "
    "header and checksum. The file was not changed.";
// %d: the header word's position (20 or 24); %llu: the position it gives,
// then the position of the checksum.
inline constexpr const char* kNotTrackSectionPastEnd =
    "%s is not a track file: its header word at %d places a section at byte %llu, past the end "
    "of its data at byte %llu, where the checksum starts. The file was not changed.";
// What check prints after "FILE: " for such a file; the same numbers.
inline constexpr const char* kCliNotTrackTooShort =
    "not a track file (%llu bytes, a header and a checksum take %llu)";
inline constexpr const char* kCliNotTrackSectionPastEnd =
    "not a track file (the word at %d places a section at byte %llu, past the checksum at %llu)";
// A file larger than the format can address, refused before it is read.
// %s: the file's path; %llu: its size.
inline constexpr const char* kTrackFileTooLarge =
    "%s has %llu bytes, more than the 4 GiB (4294967296 bytes) that a track file's header can "
    "address: it cannot be a track file. It was not read.";
inline constexpr const char* kGP4InfoFileTooLarge =
    "%s has %llu bytes, more than the 2 GiB (2147483648 bytes) at which a GP4info block can "
    "stand. It was not read.";

// An allocation that failed.
inline constexpr const char* kNotEnoughMemory = "Not enough memory";

// The scripting command torvex4-cli.
inline constexpr const char* kCliName = "torvex4-cli";
inline constexpr const char* kCliDescription =
    "Torvex-4 for scripts and terminals: magic data, GP4.EXE, GP4info and track checksums.";
inline constexpr const char* kCliFooter =
    "Exit status: 0 success, 1 a file problem (I/O error, damaged file, refused input), 2 wrong "
    "usage.";
inline constexpr const char* kCliUsageHint = "Run 'torvex4-cli --help' for more information.";
inline constexpr const char* kCliOptIni =
    "Take the descriptions of magic text files from this settings file";
inline constexpr const char* kCliOptVersion = "Print the version and exit";
// How the help names the kinds of arguments.
inline constexpr const char* kCliTypeFile = "FILE";
inline constexpr const char* kCliTypeFolder = "FOLDER";
inline constexpr const char* kCliTypeSetting = "NAME=VALUE";
inline constexpr const char* kCliTypeName = "NAME";

inline constexpr const char* kCliInsert =
    "Compile a magic text file and insert its record into a track file";
inline constexpr const char* kCliInsertBackup =
    "First copy the track file to the same name with .bak";
inline constexpr const char* kCliArgTrack = "The track file (.dat)";
inline constexpr const char* kCliArgMagic = "The magic text file (.md3)";

inline constexpr const char* kCliExtract =
    "Write the record stored in track files as magic text files";
inline constexpr const char* kCliExtractArgs =
    "TRACK [OUT]: OUT is a file or a folder (standard output without OUT); TRACK... FOLDER: one "
    "NAME.md3 per track file into the folder";
// %s: the last argument.
inline constexpr const char* kCliExtractNeedsFolder =
    "with several track files the last argument must be an existing folder: %s";

inline constexpr const char* kCliCompile =
    "Compile a magic text file into a record file (the tag MA03 and the record)";
inline constexpr const char* kCliArgRecord = "The record file to write";

inline constexpr const char* kCliTable = "List the 17 built-in records of GP4.EXE";
inline constexpr const char* kCliArgExe = "The game's GP4.EXE";
// %llu: the file's size, then the supported size.
inline constexpr const char* kCliExeRefused =
    "not the supported GP4.EXE: it has %llu bytes, the supported build has %llu";

inline constexpr const char* kCliCreate =
    "Write the built-in record of a track in GP4.EXE as magic4_NN.md3";
inline constexpr const char* kCliArgTrackNumber = "A track number from 1 to 17, or all";
inline constexpr const char* kCliOptDir = "Write into this folder (default: the current folder)";
// %s: the text given.
inline constexpr const char* kCliBadTrackNumber =
    "the track must be a number from 1 to 17 or all, not: %s";

inline constexpr const char* kCliInfo =
    "Print the GP4info entries of a track file as name=value lines, or change them";
inline constexpr const char* kCliOptSet =
    "Set an entry after the deletions (added when missing; an empty value deletes it)";
inline constexpr const char* kCliOptDelete = "Delete every entry of that name";
// %s: the text given.
inline constexpr const char* kCliBadSetting = "--set wants NAME=VALUE with a non-empty name: %s";

inline constexpr const char* kCliCheck =
    "Tell whether the trailing checksum and the header word at 8 of track files are right";
inline constexpr const char* kCliArgTracks = "The track files";
inline constexpr const char* kCliOptFix = "Repair what is wrong (each file rewritten in one step)";
inline constexpr const char* kCliCheckOk = "ok";
inline constexpr const char* kCliCheckRepaired = "repaired: ";
// %04X: the stored byte sum and rotating sum, then the right ones.
inline constexpr const char* kCliChecksumWrong =
    "checksum wrong (holds %04X %04X, should be %04X %04X)";
// %lu: the word's value, then the right one.
inline constexpr const char* kCliSizeWordWrong = "word at 8 wrong (holds %lu, should be %llu)";
inline constexpr const char* kCliOptForce =
    "Replace an output file that exists already (never one of the command's inputs)";
// Follows "File exists".
inline constexpr const char* kCliGiveForce = ": give --force to replace it";
// %s: the two track files.
inline constexpr const char* kCliSameOutput =
    "both %s and %s would be written here: nothing was written";
// The same found once the first is written: the file system knows both names
// as one file (a volume that ignores case).
inline constexpr const char* kCliSameOutputFound =
    "both %s and %s would be written here: this name leads to the file just written for the "
    "first, so the second was not extracted";
// Names standard output where a file name would stand.
inline constexpr const char* kCliStandardOutput = "standard output";

inline constexpr const char* kCliOptJson =
    "Print one JSON document on standard output (messages stay on standard error)";
inline constexpr const char* kCliExtractJsonOneTrack =
    "--json prints the record of one track file to standard output: give TRACK alone";

inline constexpr const char* kCliDiff =
    "Compare two magic records: the values that differ, then the bump pairs only one side has";
inline constexpr const char* kCliDiffFooter =
    "Exit status: 0 equal, 1 different, 2 trouble (a file that holds no record, a missing file, "
    "a bad name).";
inline constexpr const char* kCliArgRecordSide =
    "A track file, a magic text file, a record file, or GP4.EXE:N (the built-in record of track "
    "N)";
// A file that holds no record of any kind. %s: why it is not a track file
// (kCliNotTrackTooShort or kCliNotTrackSectionPastEnd).
inline constexpr const char* kNoKindOfRecordFile =
    "neither a magic text file (its first line is not \"[GP4 magic file]\") nor a record file "
    "(it does not start with MA03), and %s: it holds no magic record";
// %s: the text after the colon.
inline constexpr const char* kCliDiffBadTrackNumber =
    "the track of GP4.EXE:N must be a number from 1 to 17, not: %s";
// %d: the line; %s: its description; %ld: the two values.
inline constexpr const char* kCliDiffValue = "line %d  %s  %ld -> %ld";
inline constexpr const char* kCliDiffValueNoDescription = "line %d  %ld -> %ld";
// %llu: the number of bump pairs on each side.
inline constexpr const char* kCliDiffBumpCount = "bump table  %llu -> %llu pairs";
// %u: the pair's two words; %llu: its number on its side.
inline constexpr const char* kCliDiffBumpRemoved = "- %u,%u  pair %llu";
inline constexpr const char* kCliDiffBumpAdded = "+ %u,%u  pair %llu";

// Built-in magic data from GP4.EXE.
inline constexpr const char* kCreateMagicCaption = "Create Magic file from GP4.EXE";
inline constexpr const char* kTrackNumberPrompt = "Track number (1-17) : ";
inline constexpr const char* kTrackNumberInitial = "1";
// The status line after a magic file was created; %s: its full path.
inline constexpr const char* kMagicFileCreated = "Written: %s";
// %d: the track number; %lld: the offset or the length the table gives.
inline constexpr const char* kExeRecordOutside =
    "The table in GP4.EXE places the magic data of track %d at offset %lld, outside the file. "
    "No magic file was written.";
inline constexpr const char* kExeRecordTooShort =
    "The table in GP4.EXE gives the magic data of track %d a length of %lld bytes, less than the "
    "298 bytes of the shortest magic data. No magic file was written.";
inline constexpr const char* kExeRecordPastEnd =
    "The table in GP4.EXE gives the magic data of track %d a length of %lld bytes, which runs past "
    "the end of the file. No magic file was written.";

// GP4info block.
// %ld: the entry's number, counted from 1.
inline constexpr const char* kGP4InfoUnstorable =
    "Entry %ld of the GP4info list holds a \"|\" or a \"#\", which a GP4info block cannot "
    "store. The track file was not changed.";
inline constexpr const char* kGP4InfoMoved =
    "The GP4info block is no longer where it was read: the track file has changed since. Open "
    "the track file again. The track file was not changed.";
inline constexpr const char* kGP4InfoTooLarge =
    "The track file would grow beyond 2 GB. The track file was not changed.";
inline constexpr const char* kGP4InfoPartial =
    "The GP4info block of this track file could be read only in part: it holds a \"#\" or a "
    "field without its pair. Writing it back would lose the rest, so it is not rewritten. The "
    "track file was not changed.";
inline constexpr const char* kGP4InfoInsideSections =
    "The track file's header places a section inside its GP4info block: rewriting the block "
    "would cut track data. The track file was not changed.";
// %llu: the position of the magic data the header gives, the new file's size.
inline constexpr const char* kGP4InfoNoTrackFile =
    "With the new GP4info block the track file would be %llu bytes long, and the magic data its "
    "header places at byte %llu would fall on the checksum at its end: the file written would "
    "no longer be a track file, so the block is not written. The track file was not changed.";
inline constexpr const char* kGP4InfoPartialRead =
    "the GP4info block could be read only in part (it holds a \"#\" or a field without its "
    "pair): only the entries shown were read, and the block will not be rewritten";

// Settings file. %s: the settings file's path.
inline constexpr const char* kUnableToWrite = "Unable to write to %s";

// The windows.
inline constexpr const char* kButtonOK = "OK";
inline constexpr const char* kButtonCancel = "Cancel";

// Main window.
inline constexpr const char* kTrackFileLabel = "GP4 track file : ";
inline constexpr const char* kMagicFileLabel = "Magic data file : ";
inline constexpr const char* kInsertButton = "Insert data";
inline constexpr const char* kBackupBox = "Backup original trackfile?";
inline constexpr const char* kEditGP4info = "Edit GP4info";
inline constexpr const char* kTrackFilter = "GP track files|*.dat|All files (*.*)|*.*";
inline constexpr const char* kMagicFilter = "GP magic files|*.md3|All files (*.*)|*.*";
inline constexpr const char* kMenuFile = "File";
inline constexpr const char* kMenuExit = "Exit";
inline constexpr const char* kMenuEdit = "Edit";
inline constexpr const char* kMenuCreateMagic = "Create magic file from GP4.EXE";
inline constexpr const char* kMenuGetMagic = "Get magic data from track file";
inline constexpr const char* kMenuSetLocation = "Set GP4.EXE location";
inline constexpr const char* kMenuAbout = "About";
inline constexpr const char* kGp4ExeNotSet =
    "GP4.EXE location not set!\r\n\r\nPlease use the menu option to set the GP4.EXE location.";

// GP4info editor.
inline constexpr const char* kSaveButton = "Save ";
inline constexpr const char* kAddButton = "Add";
inline constexpr const char* kDeleteButton = "Delete";
inline constexpr const char* kAddValueCaption = "Add GP4Info value";
inline constexpr const char* kAddValuePrompt = "Name : ";
inline constexpr const char* kNoGP4Info = "Track doesn't contain GP4info data";
// %s: the name typed.
inline constexpr const char* kAlreadyDefined = "Value '%s' is already defined.";
inline constexpr const char* kUnstorableText =
    "A GP4info name or value cannot hold \"|\" or \"#\": the track file could not store it.";

// Location dialog.
inline constexpr const char* kLocationCaption = "Set GP4 Location";
inline constexpr const char* kLocationLabel = "GP4.EXE Location : ";
inline constexpr const char* kExeFilter = "GP4.EXE|GP4.EXE|All files (*.*)|*.*";
// %llu: the size of the one supported GP4.EXE.
inline constexpr const char* kWrongExe =
    "This file doesn't appear to be the right one.\r\n\r\nTorvex only works with the decrypted "
    "GP4.EXE\r\n(%llu bytes).";

// About box.
inline constexpr const char* kAboutCaption = "About";
inline constexpr const char* kProgramVersion = "Torvex - 4 version " TORVEX_VERSION;
inline constexpr const char* kAuthorLine = "The Torvex-4 developers, 2026";
inline constexpr const char* kCredits = "Thanks to : \n\nthe GP4 modding community\nevery tester";

// The editable magic record (the magic data editor, torvex4-cli set).
// %d: the value line; %lld: the lowest and the highest value it holds; %s: the text refused.
inline constexpr const char* kValueRefused =
    "Line %d holds a whole number from %lld to %lld: \"%s\" is not one.";
// %d: the line asked for; %d: the number of value lines.
inline constexpr const char* kNoValueLine =
    "There is no value line %d: the value lines are numbered 1 to %d.";
// %s: the text refused.
inline constexpr const char* kBumpWordRefused =
    "A bump word is a whole number from 0 to 65534: \"%s\" is not one.";
inline constexpr const char* kBumpWordIsTerminator =
    "A bump word cannot be 65535 (0xFFFF): the game ends the bump table at that word, and every "
    "pair after it would be lost.";
// %d: the line of the pasted text or file; %s: why it was refused.
inline constexpr const char* kBumpPairLineRefused = "Line %d of the bump pairs: %s";
// %s: the line's text.
inline constexpr const char* kBumpPairForm = "\"%s\" is not a pair of bump words \"first,second\".";
// %llu: the pair asked for (from 1); %llu: the pairs in the table.
inline constexpr const char* kNoBumpPair =
    "There is no bump pair %llu: the table holds %llu pairs.";
inline constexpr const char* kBumpInsertPastEnd =
    "Pairs cannot be inserted before pair %llu: the table holds %llu pairs.";
// torvex4-cli set.
inline constexpr const char* kCliSet =
    "Change values of the record stored in a track file, or its bump table, in place";
inline constexpr const char* kCliArgSetChanges =
    "LINE=VALUE: line 1 to 139 takes VALUE (decimal, $hex or 0x hex, within the line's range)";
inline constexpr const char* kCliOptBumps =
    "Replace the bump table by the pairs of this file, one \"first,second\" line each";
// %s: the argument given.
inline constexpr const char* kCliSetBadChange =
    "a change is LINE=VALUE with LINE a value line from 1 to 139: %s";
// %d: the line.
inline constexpr const char* kCliSetLineTwice = "line %d is given more than once";
inline constexpr const char* kCliSetNothing = "give at least one LINE=VALUE or --bumps FILE";

// Magic data editor (ui/KestrumMagicEditor): the main window's command, the window, the choice
// of a record and the question on closing.
inline constexpr const char* kMenuEditMagic = "Edit magic data...";
inline constexpr const char* kEditMagicButton = "Edit magic data";
// %s: the source of the record (a file name, or GP4.EXE and a track).
inline constexpr const char* kMagicEditorCaption = "Magic data - %s[*]";
// %d: the track number.
inline constexpr const char* kMagicSourceExeName = "GP4.EXE track %d";
inline constexpr const char* kMagicEditorLineHeader = "Line";
inline constexpr const char* kMagicEditorGroupHeader = "Group";
inline constexpr const char* kMagicEditorDescriptionHeader = "Description";
inline constexpr const char* kMagicEditorValueHeader = "Value";
inline constexpr const char* kMagicEditorReferenceHeader = "Reference";
inline constexpr const char* kMagicEditorFirstHeader = "First";
inline constexpr const char* kMagicEditorSecondHeader = "Second";
// %lld, %lld: the least and the greatest value the line's slot holds.
inline constexpr const char* kMagicEditorRangeTip = "Range: %lld to %lld";
inline constexpr const char* kMagicEditorChangedTip = "Differs from the reference";
inline constexpr const char* kMagicEditorFilterLabel = "Filter:";
inline constexpr const char* kMagicEditorFilterHint = "Description or line number";
inline constexpr const char* kMagicEditorOnlyChanged = "Only changed";
inline constexpr const char* kMagicEditorResetToReference = "Reset to reference";
// %s: the source of the reference record.
inline constexpr const char* kMagicEditorReferenceLabel = "Reference: %s";
inline constexpr const char* kMagicEditorSetReference = "Set reference...";
inline constexpr const char* kMagicEditorValuesLabel = "Values";
inline constexpr const char* kMagicEditorBumpsLabel = "Bump table";
inline constexpr const char* kMagicEditorInsertPair = "Insert";
inline constexpr const char* kMagicEditorSaveAsText = "Save as magic text...";
inline constexpr const char* kMagicEditorInsertIntoTrack = "Insert into track";
inline constexpr const char* kMagicEditorClose = "Close";
inline constexpr const char* kMagicEditorUndo = "Undo";
inline constexpr const char* kMagicEditorRedo = "Redo";
inline constexpr const char* kMagicEditorCopy = "Copy";
inline constexpr const char* kMagicEditorPaste = "Paste";
// %s: the source of the record being edited.
inline constexpr const char* kMagicEditorUnsaved =
    "The magic data from %s has changes that were neither saved nor inserted into a track "
    "file.\r\n\r\nSave them as a magic text file?";
// %s: the magic text file written.
inline constexpr const char* kMagicEditorSaved = "Saved as %s.";
inline constexpr const char* kMagicSourceOpenCaption = "Edit magic data";
inline constexpr const char* kMagicSourceReferenceCaption = "Reference";
inline constexpr const char* kMagicSourceOpenPrompt = "Which magic data do you want to edit?";
inline constexpr const char* kMagicSourceReferencePrompt =
    "Which magic data do you want to compare with?";
inline constexpr const char* kMagicSourceOpened = "The magic data as it was opened";
// %s: the file named in the main window.
inline constexpr const char* kMagicSourceTrackFile = "The track file %s";
inline constexpr const char* kMagicSourceMagicFile = "The magic data file %s";
inline constexpr const char* kMagicSourceExe = "The built-in magic data of GP4.EXE, track:";
inline constexpr const char* kMagicSourceOtherFile = "Another track file or magic data file...";
inline constexpr const char* kMagicSourceFilter =
    "GP track and magic files|*.dat *.md3 *.md2 *.md|All files (*.*)|*.*";

} // namespace msg
