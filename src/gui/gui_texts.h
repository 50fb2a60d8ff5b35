// Numbers of the language texts the window uses besides the captions of its controls.
#pragma once

namespace rw::txt {

// The values are indexes into the language's text table, which MainWindow::text() reads as
// LanguageText[number]. Changing a value here shows another text, so a number may change only
// together with the language files. The list is not sorted by number: look through the whole of it
// before taking a number for a new text.
inline constexpr int BrowserButton = 2;
inline constexpr int NotePadButton = 3;
inline constexpr int StartMosaic = 4;
inline constexpr int MosaicSize = 71;
inline constexpr int Zoom = 61;
inline constexpr int SizePrefix = 117;
// First of a run of consecutive texts: item i is MatchItemsFirst + i, so 118 + 3 = 121 is the last
// one.
inline constexpr int MatchItemsFirst = 118;  // 118..121
// Shares number 121 with the last of the match items, so both show the same text and a translation
// changes both.
inline constexpr int DensityMask = 121;
inline constexpr int AboutTitle = 192;
inline constexpr int TextEditorTitle = 193;
inline constexpr int PictureNotOpened = 196;
inline constexpr int MosaicProgressTitle = 200;
inline constexpr int ProjectNamePrompt = 195;
inline constexpr int TextNotRead = 201;
inline constexpr int NoResult = 202;
inline constexpr int Saved = 203;
inline constexpr int ChoosePicture = 206;
inline constexpr int ChooseText = 207;
inline constexpr int ChooseArtFont = 213;
inline constexpr int ChooseColour = 214;
inline constexpr int RunCancelled = 216;
inline constexpr int WordArtTitle = 232;
inline constexpr int SaveProjectTitle = 233;
inline constexpr int LinesCount = 244;
inline constexpr int CharsCount = 243;
inline constexpr int StartDraw = 247;
inline constexpr int StartAscii = 248;
inline constexpr int StartCrazy = 249;
inline constexpr int StartVideo = 252;
inline constexpr int StartWord = 253;
inline constexpr int Ready = 254;
inline constexpr int ProjectExists = 257;
inline constexpr int OverwriteQuestion = 258;
inline constexpr int SaveTextQuestion = 259;
inline constexpr int ContinueQuestion = 260;
inline constexpr int FolderNotOpened = 261;
inline constexpr int PopupCancel = 270;
inline constexpr int ErrorTitle = 273;
inline constexpr int QuestionTitle = 275;
inline constexpr int Folders = 276;
inline constexpr int Exit = 286;
inline constexpr int Attribution = 350;
inline constexpr int TraceOutlines = 355;
inline constexpr int TraceOutlinesHint = 356;
// Base of three consecutive texts; 316 + 2 = 318 is the last.
inline constexpr int ColourEngineHints = 316;  // 316..318
inline constexpr int ComingLater = 330;
inline constexpr int EngineComingLater = 331;
inline constexpr int FitHint = 332;
inline constexpr int ActualSizeHint = 333;
inline constexpr int DoubleSizeHint = 334;
inline constexpr int MemoryHint = 335;
inline constexpr int SizeHint = 336;
inline constexpr int ViewerHint = 337;
inline constexpr int LedHint = 338;
inline constexpr int PictureFilter = 339;
inline constexpr int TextFilter = 340;
inline constexpr int AllFilesFilter = 341;
inline constexpr int SavePictureHint = 343;
inline constexpr int StartHint = 344;
inline constexpr int CancelHint = 345;
inline constexpr int FontHint = 346;
inline constexpr int ColourHint = 347;
inline constexpr int EmptyViewer = 348;
inline constexpr int Cancelled = 349;
inline constexpr int Locale = 351;  // the language's locale name: Qt's own texts and dates
inline constexpr int SaveAsSvg = 352;
inline constexpr int SaveMaskTitle = 353;
inline constexpr int MaskName = 354;
// Five texts in a row, 357 + 0 to 357 + 4 = 361. SaveFileTitle follows directly at 362, so a sixth
// item would run into it.
inline constexpr int FilterItemsFirst = 357;  // 357..361
inline constexpr int SaveFileTitle = 362;
inline constexpr int OpenFileTitle = 363;
inline constexpr int PdfFilter = 364;
inline constexpr int MetafileFilter = 365;
inline constexpr int SvgFilter = 366;
inline constexpr int NothingToPrint = 367;
inline constexpr int MovieFilter = 368;
// The order of the four formats is part of the numbering: PNG, the third, is 369 + 2 = 371. The
// next number, 373, is already taken by AlreadyExists.
inline constexpr int SavePictureFiltersFirst = 369;  // 369..372: JPEG, BMP, PNG, TIFF
inline constexpr int AlreadyExists = 373;
inline constexpr int Reload = 374;
inline constexpr int Presets = 375;

// PopupTexts entries.
inline constexpr int PopupCancelEntry = 0;
// Indexes the separate PopupTexts table, not LanguageText: entry 2 here has nothing to do with
// language text 2, BrowserButton.
inline constexpr int PopupProgressCaption = 2;
inline constexpr int PopupSaveButton = 9;

}  // namespace rw::txt
