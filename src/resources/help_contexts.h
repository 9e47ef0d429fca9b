// Help context numbers that are not command numbers: the dialogs with a
// "&Hilfe" button, the MDI child windows and the parts of the frame that
// help mode can be asked about. A command's help context is its number.
#pragma once

// Parts of the main frame.
constexpr int kHelpFrameCaption = 10;
constexpr int kHelpFrameMinimize = 11;
constexpr int kHelpFrameMaximize = 12;
constexpr int kHelpFrameSystemMenu = 13;
constexpr int kHelpFrameBorder = 14;

// MDI child windows.
constexpr int kHelpDayOverview = 50;
constexpr int kHelpListSelection = 51;  // dialog LISTSELDLG
constexpr int kHelpCalendarGrid = 52;
constexpr int kHelpCalendarInfo = 53;
constexpr int kHelpCalendarCalculator = 54;
constexpr int kHelpListWindow = 507;

// Dialogs.
constexpr int kHelpHolidays = 500;  // FTDLG, ABHG1
constexpr int kHelpHolidayRegion = 170;  // REGIONDLG, the command's own topic
constexpr int kHelpDepartmentList = 501;
constexpr int kHelpWorkingHours = 502;
constexpr int kHelpAreaEdit = 503;
constexpr int kHelpCharacterSet = 504;
constexpr int kHelpPrintOptions = 505;
constexpr int kHelpEditAppointment = 506;
constexpr int kHelpDeleteMasterData = 508;  // LOESCHABT, LOESCHBEREICH
constexpr int kHelpTextSearch = 509;
constexpr int kHelpAppointmentWish = 510;
constexpr int kHelpReminders = 620;  // ERINNERUNGDLG

// The id of the "&Hilfe" push button in every dialog that has one.
constexpr int kHelpButtonId = 500;
