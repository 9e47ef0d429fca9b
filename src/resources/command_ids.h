// The command numbers of the menu "LUMOMEN" and the accelerator table
// "LUMOACC". They double as help context numbers: the help topic of a
// command carries the command's number.
#pragma once

constexpr int kCmdEditDepartments = 101;
constexpr int kCmdEditAreas = 102;
constexpr int kCmdWorkingHours = 103;
constexpr int kCmdPack = 104;
constexpr int kCmdNewAppointment = 105;
constexpr int kCmdEditAppointment = 106;
constexpr int kCmdChangeDate = 108;
constexpr int kCmdSearchText = 110;
constexpr int kCmdFreeSlot = 111;
constexpr int kCmdPlanFile = 112;
constexpr int kCmdPlanList = 114;
constexpr int kCmdPreview = 115;
constexpr int kCmdNewList = 116;
constexpr int kCmdPreviousPeriod = 117;
constexpr int kCmdNextPeriod = 118;
constexpr int kCmdPrint = 119;
constexpr int kCmdPrinterSetup = 120;
constexpr int kCmdCalendarGrid = 121;
constexpr int kCmdCalendarInfo = 122;
constexpr int kCmdCalendarCalculator = 124;
constexpr int kCmdEditWeekdays = 126;
constexpr int kCmdEditMonths = 127;
constexpr int kCmdEditWeekend = 128;
constexpr int kCmdEditHolidays = 129;
constexpr int kCmdSaveCalendar = 130;
// The holidays of a German state, Austria or Switzerland ("Ände&rn").
constexpr int kCmdHolidayRegion = 170;
constexpr int kCmdNewOverview = 131;
constexpr int kCmdPreviousDay = 132;
constexpr int kCmdNextDay = 133;
constexpr int kCmdCut = 134;
constexpr int kCmdCopy = 135;
constexpr int kCmdPaste = 136;
constexpr int kCmdDelete = 137;
constexpr int kCmdCharacterSet = 138;
constexpr int kCmdHelpOnHelp = 139;
constexpr int kCmdHelpDepartments = 140;
constexpr int kCmdHelpCalendar = 141;
constexpr int kCmdHelpCalendarEdit = 142;
constexpr int kCmdHelpAppointments = 143;
constexpr int kCmdHelpResubmission = 144;
constexpr int kCmdHelpPlanning = 145;
constexpr int kCmdHelpIndex = 146;
constexpr int kCmdAbout = 150;
constexpr int kCmdImportIcal = 160;
constexpr int kCmdExportIcal = 161;
constexpr int kCmdReminders = 164;
// The sync with a calendar server ("&Datei").
constexpr int kCmdSync = 162;
constexpr int kCmdSyncSetup = 163;
constexpr int kCmdArrangeIcons = 24335;
constexpr int kCmdTile = 24336;
constexpr int kCmdCascade = 24337;
constexpr int kCmdCloseAll = 24338;
constexpr int kCmdExit = 24340;
// The entries of the window list under "&Fenster", one number per window
// from this one on, outside every range of the command table (so that help
// mode only beeps for them).
constexpr int kCmdFirstWindowEntry = 0xFF00;
