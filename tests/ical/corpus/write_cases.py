#!/usr/bin/python3
"""Writes the .ics files of this folder in the shapes their producers write.

Each case is one call of case(); the expected appointments are computed
apart by make_expected.py. Run both when a case is added:
  /usr/bin/python3 tests/ical/corpus/write_cases.py
  /usr/bin/python3 tests/ical/corpus/make_expected.py
"""
import os
D = os.path.dirname(os.path.abspath(__file__)) + "/"
BERLIN_TZ = """BEGIN:VTIMEZONE
TZID:Europe/Berlin
X-LIC-LOCATION:Europe/Berlin
BEGIN:DAYLIGHT
TZOFFSETFROM:+0100
TZOFFSETTO:+0200
TZNAME:CEST
DTSTART:19700329T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU
END:DAYLIGHT
BEGIN:STANDARD
TZOFFSETFROM:+0200
TZOFFSETTO:+0100
TZNAME:CET
DTSTART:19701025T030000
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU
END:STANDARD
END:VTIMEZONE
"""
WEUROPE_TZ = BERLIN_TZ.replace("TZID:Europe/Berlin\nX-LIC-LOCATION:Europe/Berlin\n", "TZID:W. Europe Standard Time\n").replace("TZNAME:CEST\n","").replace("TZNAME:CET\n","").replace("19700329T020000","16010101T020000").replace("19701025T030000","16010101T030000")
NY_TZ = """BEGIN:VTIMEZONE
TZID:America/New_York
BEGIN:DAYLIGHT
TZOFFSETFROM:-0500
TZOFFSETTO:-0400
TZNAME:EDT
DTSTART:19700308T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU
END:DAYLIGHT
BEGIN:STANDARD
TZOFFSETFROM:-0400
TZOFFSETTO:-0500
TZNAME:EST
DTSTART:19701101T020000
RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU
END:STANDARD
END:VTIMEZONE
"""
HEAD = {
 "google": "BEGIN:VCALENDAR\nPRODID:-//Google Inc//Google Calendar 70.9054//EN\nVERSION:2.0\nCALSCALE:GREGORIAN\nMETHOD:PUBLISH\nX-WR-CALNAME:Büro\nX-WR-TIMEZONE:Europe/Berlin\n",
 "outlook": "BEGIN:VCALENDAR\nPRODID:-//Microsoft Corporation//Outlook 16.0 MIMEDIR//EN\nVERSION:2.0\nMETHOD:PUBLISH\nX-MS-OLK-FORCEINSPECTOROPEN:TRUE\n",
 "apple": "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Apple Inc.//macOS 14.2//EN\nCALSCALE:GREGORIAN\n",
 "thunderbird": "BEGIN:VCALENDAR\nPRODID:-//Mozilla.org/NONSGML Mozilla Calendar V1.1//EN\nVERSION:2.0\n",
 "nextcloud": "BEGIN:VCALENDAR\nVERSION:2.0\nCALSCALE:GREGORIAN\nPRODID:-//IDN nextcloud.com//Calendar app 4.6.0//EN\n",
 "calcurse": "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//calcurse//NONSGML v4.8.1//EN\n",
}
def ev(uid, start, end=None, summary="Termin", extra=""):
    s = "BEGIN:VEVENT\n"
    if uid: s += "UID:%s\n" % uid
    s += "DTSTAMP:20261201T080000Z\n" + start + "\n"
    if end: s += end + "\n"
    s += "SUMMARY:%s\n" % summary + extra + "END:VEVENT\n"
    return s
cases = {}
def case(name, body, tz="", lf=False, bom=False, method=None):
    producer = name.split("_")[0]
    head = HEAD[producer]
    if method: head = head.replace("METHOD:PUBLISH\n", "") + "METHOD:%s\n" % method
    text = head + tz + body + "END:VCALENDAR\n"
    if not lf: text = text.replace("\n", "\r\n")
    data = text.encode("utf-8")
    if bom: data = b"\xef\xbb\xbf" + data
    open(D + name + ".ics", "wb").write(data)

# --- Google
case("google_utc_simple", ev("g1@google.com", "DTSTART:20270310T090000Z", "DTEND:20270310T100000Z", "Steuerberater")
     + ev("g2@google.com", "DTSTART:20270711T120000Z", "DTEND:20270711T123000Z", "Sommertermin"))
case("google_tzid_vtimezone", ev("g3@google.com", "DTSTART;TZID=Europe/Berlin:20270412T083000", "DTEND;TZID=Europe/Berlin:20270412T094500", "Zahnarzt")
     + ev("g4@google.com", "DTSTART;TZID=Europe/Berlin:20271102T160000", "DTEND;TZID=Europe/Berlin:20271102T170000", "Elternabend"), BERLIN_TZ)
case("google_weekly_byday_until", ev("g5@google.com", "DTSTART;TZID=Europe/Berlin:20270301T100000", "DTEND;TZID=Europe/Berlin:20270301T110000", "Teamrunde",
     "RRULE:FREQ=WEEKLY;UNTIL=20270331T215959Z;BYDAY=MO,WE\n"), BERLIN_TZ)
case("google_exdate_override",
     ev("g6@google.com", "DTSTART;TZID=Europe/Berlin:20270503T140000", "DTEND;TZID=Europe/Berlin:20270503T150000", "Schulung",
        "RRULE:FREQ=WEEKLY;COUNT=6\nEXDATE;TZID=Europe/Berlin:20270517T140000\n")
     + ev("g6@google.com", "DTSTART;TZID=Europe/Berlin:20270525T090000", "DTEND;TZID=Europe/Berlin:20270525T100000", "Schulung (verlegt)",
        "RECURRENCE-ID;TZID=Europe/Berlin:20270524T140000\nSEQUENCE:1\n"), BERLIN_TZ)
case("google_allday_multi", ev("g7@google.com", "DTSTART;VALUE=DATE:20270405", "DTEND;VALUE=DATE:20270408", "Messe Hannover")
     + ev("g8@google.com", "DTSTART;VALUE=DATE:20270612", "DTEND;VALUE=DATE:20270613", "Betriebsausflug"))
case("google_stand_ins", ev("g9@google.com", "DTSTART:20270802T080000Z", "DTEND:20270802T090000Z", "Rechnung 100 € – „Müller“ …")
     + ev("g10@google.com", "DTSTART:20270803T080000Z", "DTEND:20270803T090000Z", "Besuch Łódź 🎉 Kunde"))
long_summary = "Quartalsgespräch mit der Geschäftsführung über Ämterwechsel, Öffnungszeiten und Übergänge im Büro"
line = "SUMMARY:" + long_summary
raw = line.encode("utf-8")
# Folded at 75 octets, inside a multi-byte character, as some writers do.
cut = 75
while (raw[cut] & 0xC0) != 0x80: cut -= 1
folded = raw[:cut] + b"\r\n " + raw[cut:]
body = ("BEGIN:VEVENT\nUID:g11@google.com\nDTSTAMP:20261201T080000Z\nDTSTART:20270915T070000Z\nDTEND:20270915T080000Z\n").replace("\n","\r\n").encode() + folded + b"\r\nEND:VEVENT\r\n"
open(D + "google_folded_utf8.ics", "wb").write(HEAD["google"].replace("\n","\r\n").encode() + body + b"END:VCALENDAR\r\n")
case("google_open_ended_weekly", ev("g12@google.com", "DTSTART;TZID=Europe/Berlin:20220103T090000", "DTEND;TZID=Europe/Berlin:20220103T093000", "Jour fixe",
     "RRULE:FREQ=WEEKLY;BYDAY=MO\n"), BERLIN_TZ)
case("google_open_ended_beyond", ev("g13@google.com", "DTSTART;TZID=Europe/Berlin:20290103T090000", "DTEND;TZID=Europe/Berlin:20290103T093000", "Zukunft",
     "RRULE:FREQ=DAILY\n") + ev("g14@google.com", "DTSTART:20270105T090000Z", "DTEND:20270105T100000Z", "Heute"), BERLIN_TZ)
case("google_monthly_bysetpos", ev("g15@google.com", "DTSTART;TZID=Europe/Berlin:20270129T150000", "DTEND;TZID=Europe/Berlin:20270129T160000", "Monatsabschluss",
     "RRULE:FREQ=MONTHLY;COUNT=6;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1\n"), BERLIN_TZ)
case("google_interval", ev("g16@google.com", "DTSTART;TZID=Europe/Berlin:20270906T110000", "DTEND;TZID=Europe/Berlin:20270906T114500", "Kehrwoche",
     "RRULE:FREQ=WEEKLY;INTERVAL=2;COUNT=5\n"), BERLIN_TZ)
# --- Outlook / Exchange
case("outlook_windows_zone_with_vtimezone", ev("040000008200E00074C5B7101A82E00800000000A1", "DTSTART;TZID=\"W. Europe Standard Time\":20270614T090000",
     "DTEND;TZID=\"W. Europe Standard Time\":20270614T100000", "Projektbesprechung", "X-MICROSOFT-CDO-BUSYSTATUS:BUSY\nCLASS:PUBLIC\n"), WEUROPE_TZ)
case("outlook_windows_zone_plain", ev("040000008200E00074C5B7101A82E00800000000A2", "DTSTART;TZID=W. Europe Standard Time:20270115T130000",
     "DTEND;TZID=W. Europe Standard Time:20270115T140000", "Mittagstermin")
     + ev("040000008200E00074C5B7101A82E00800000000A3", "DTSTART;TZID=Eastern Standard Time:20270420T090000",
     "DTEND;TZID=Eastern Standard Time:20270420T100000", "Call New York")
     + ev("040000008200E00074C5B7101A82E00800000000A4", "DTSTART;TZID=GMT Standard Time:20270805T080000",
     "DTEND;TZID=GMT Standard Time:20270805T090000", "Call London"))
case("outlook_bymonthday", ev("040000008200E00074C5B7101A82E00800000000A5", "DTSTART;TZID=W. Europe Standard Time:20270215T080000",
     "DTEND;TZID=W. Europe Standard Time:20270215T083000", "Lohnabrechnung", "RRULE:FREQ=MONTHLY;COUNT=4;BYMONTHDAY=15\n"), WEUROPE_TZ)
case("outlook_invitation", ev("040000008200E00074C5B7101A82E00800000000A6", "DTSTART;TZID=W. Europe Standard Time:20270322T100000",
     "DTEND;TZID=W. Europe Standard Time:20270322T113000", "Einladung: Jahresplanung",
     "ORGANIZER;CN=\"Anna Schmidt\":mailto:anna@example.com\nATTENDEE;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;RSVP=TRUE;CN=Büro:mailto:buero@example.com\n"
     "SEQUENCE:0\nX-MICROSOFT-CDO-APPT-SEQUENCE:0\nX-MICROSOFT-CDO-INTENDEDSTATUS:BUSY\nBEGIN:VALARM\nTRIGGER:-PT15M\nACTION:DISPLAY\nDESCRIPTION:Erinnerung\nEND:VALARM\n"),
     WEUROPE_TZ, method="REQUEST")
case("outlook_cancel_only", ev("040000008200E00074C5B7101A82E00800000000A6", "DTSTART;TZID=W. Europe Standard Time:20270322T100000",
     "DTEND;TZID=W. Europe Standard Time:20270322T113000", "Abgesagt: Jahresplanung", "SEQUENCE:1\nSTATUS:CANCELLED\n"), WEUROPE_TZ, method="CANCEL")
case("outlook_empty_values", ev("040000008200E00074C5B7101A82E00800000000A7", "DTSTART:20270510T070000Z", "DTEND:20270510T080000Z", "Leere Felder",
     "URL;VALUE=URI:\nX-EMPTY:\nLOCATION:\nX-ALT-DESC;FMTTYPE=text/html:<html><body>Hallo</body></html>\n"))
# --- Apple
case("apple_floating", ev("A1B2C3D4-0001", "DTSTART:20270601T090000", "DTEND:20270601T094500", "Friseur")
     + ev("A1B2C3D4-0002", "DTSTART:20271230T170000", "DTEND:20271230T180000", "Jahresende"))
case("apple_rdate", ev("A1B2C3D4-0003", "DTSTART;TZID=Europe/Berlin:20270201T100000", "DTEND;TZID=Europe/Berlin:20270201T110000", "Inventur",
     "RDATE;TZID=Europe/Berlin:20270301T100000,20270405T100000\n"), BERLIN_TZ)
case("apple_override_before_master",
     ev("A1B2C3D4-0004", "DTSTART;TZID=Europe/Berlin:20270610T160000", "DTEND;TZID=Europe/Berlin:20270610T170000", "Chorprobe (Aula)",
        "RECURRENCE-ID;TZID=Europe/Berlin:20270609T180000\n")
     + ev("A1B2C3D4-0004", "DTSTART;TZID=Europe/Berlin:20270602T180000", "DTEND;TZID=Europe/Berlin:20270602T193000", "Chorprobe",
        "RRULE:FREQ=WEEKLY;COUNT=4\n"), BERLIN_TZ)
case("apple_dst_gap", ev("A1B2C3D4-0005", "DTSTART;TZID=Europe/Berlin:20270328T023000", "DTEND;TZID=Europe/Berlin:20270328T040000", "Nachtschicht")
     + ev("A1B2C3D4-0006", "DTSTART;TZID=Europe/Berlin:20271031T023000", "DTEND;TZID=Europe/Berlin:20271031T033000", "Zeitumstellung Herbst"), BERLIN_TZ)
case("apple_dst_series", ev("A1B2C3D4-0007", "DTSTART;TZID=Europe/Berlin:20270322T100000", "DTEND;TZID=Europe/Berlin:20270322T110000", "Ortszeit bleibt",
     "RRULE:FREQ=WEEKLY;COUNT=3\n") + ev("A1B2C3D4-0008", "DTSTART:20270323T090000Z", "DTEND:20270323T100000Z", "UTC wandert",
     "RRULE:FREQ=WEEKLY;COUNT=3\n"), BERLIN_TZ)
case("apple_lf_only", ev("A1B2C3D4-0009", "DTSTART;TZID=Europe/Berlin:20270707T080000", "DTEND;TZID=Europe/Berlin:20270707T090000", "Nur LF"), BERLIN_TZ, lf=True)
# --- Thunderbird
case("thunderbird_mozilla_tzid", ev("5f3c1e2a-1111-4a4a-9b9b-000000000001", "DTSTART;TZID=/mozilla.org/20070129_1/Europe/Berlin:20270118T140000",
     "DTEND;TZID=/mozilla.org/20070129_1/Europe/Berlin:20270118T150000", "Alter Mozilla-Name")
     + ev("5f3c1e2a-1111-4a4a-9b9b-000000000002", "DTSTART;TZID=/mozilla.org/20070129_1/Europe/Berlin:20270719T140000",
     "DTEND;TZID=/mozilla.org/20070129_1/Europe/Berlin:20270719T150000", "Im Sommer"))
case("thunderbird_bom", ev("5f3c1e2a-1111-4a4a-9b9b-000000000003", "DTSTART;TZID=Europe/Berlin:20270909T093000", "DTEND;TZID=Europe/Berlin:20270909T100000", "Mit BOM"), BERLIN_TZ, bom=True)
case("thunderbird_series_2031", ev("5f3c1e2a-1111-4a4a-9b9b-000000000004", "DTSTART;TZID=Europe/Berlin:20310106T083000", "DTEND;TZID=Europe/Berlin:20310106T090000", "Weit voraus",
     "RRULE:FREQ=WEEKLY;COUNT=4\n") + ev("5f3c1e2a-1111-4a4a-9b9b-000000000005", "DTSTART;VALUE=DATE:20240301", "DTEND;VALUE=DATE:20240302", "Jahrestag",
     "RRULE:FREQ=YEARLY;UNTIL=20260301\n"), BERLIN_TZ)
case("thunderbird_two_sequences",
     ev("5f3c1e2a-1111-4a4a-9b9b-000000000006", "DTSTART;TZID=Europe/Berlin:20271011T140000", "DTEND;TZID=Europe/Berlin:20271011T150000", "Neue Fassung", "SEQUENCE:2\n")
     + ev("5f3c1e2a-1111-4a4a-9b9b-000000000006", "DTSTART;TZID=Europe/Berlin:20271011T100000", "DTEND;TZID=Europe/Berlin:20271011T110000", "Alte Fassung", "SEQUENCE:1\n"), BERLIN_TZ)
# --- Nextcloud
case("nextcloud_cancelled_override",
     ev("nc-0001", "DTSTART;TZID=Europe/Berlin:20270104T073000", "DTEND;TZID=Europe/Berlin:20270104T080000", "Frühdienst", "RRULE:FREQ=DAILY;COUNT=5\n")
     + ev("nc-0001", "DTSTART;TZID=Europe/Berlin:20270106T073000", "DTEND;TZID=Europe/Berlin:20270106T080000", "Frühdienst",
          "RECURRENCE-ID;TZID=Europe/Berlin:20270106T073000\nSTATUS:CANCELLED\n"), BERLIN_TZ)
case("nextcloud_new_york", ev("nc-0002", "DTSTART;TZID=America/New_York:20270312T110000", "DTEND;TZID=America/New_York:20270312T120000", "Zwischen den Umstellungen")
     + ev("nc-0003", "DTSTART;TZID=America/New_York:20270601T080000", "DTEND;TZID=America/New_York:20270601T090000", "Sommer drüben"), NY_TZ + BERLIN_TZ)
case("nextcloud_dtstamp_wins",
     ev("nc-0004", "DTSTART;TZID=Europe/Berlin:20270816T120000", "DTEND;TZID=Europe/Berlin:20270816T130000", "Spätere Änderung",
        "SEQUENCE:3\n").replace("DTSTAMP:20261201T080000Z", "DTSTAMP:20261215T080000Z")
     + ev("nc-0004", "DTSTART;TZID=Europe/Berlin:20270816T090000", "DTEND;TZID=Europe/Berlin:20270816T100000", "Frühere Änderung", "SEQUENCE:3\n"), BERLIN_TZ)
case("nextcloud_status_cancelled_event",
     ev("nc-0005", "DTSTART;TZID=Europe/Berlin:20270120T100000", "DTEND;TZID=Europe/Berlin:20270120T110000", "Fällt aus", "STATUS:CANCELLED\n")
     + ev("nc-0006", "DTSTART;TZID=Europe/Berlin:20270121T100000", "DTEND;TZID=Europe/Berlin:20270121T110000", "Findet statt", "STATUS:CONFIRMED\n"), BERLIN_TZ)
# --- calcurse
case("calcurse_no_uid_duplicates", ev(None, "DTSTART;VALUE=DATE:20270302", None, "Müll rausbringen")
     + ev(None, "DTSTART;VALUE=DATE:20270302", None, "Müll rausbringen")
     + ev(None, "DTSTART:20270302T100000", "DURATION:PT1H", "Ohne UID")
     + ev(None, "DTSTART:20270302T140000", "DURATION:PT1H", "Ohne UID"))
case("calcurse_durations", ev(None, "DTSTART:20270404T090000", "DURATION:PT45M", "Dreiviertel")
     + ev(None, "DTSTART:20270404T120000", "DURATION:PT47M", "Krumm")
     + ev(None, "DTSTART:20270404T150200", "DURATION:PT1H", "Krummer Beginn")
     + ev(None, "DTSTART:20270404T180000", None, "Ohne Dauer"))
case("calcurse_bad_dtstart", ev(None, "DTSTART:20270301T-90000", "DURATION:PT1H", "Kaputt")
     + ev(None, "DTSTART:20270301T090000", "DURATION:PT1H", "Heil"))
case("calcurse_daily_count", ev(None, "DTSTART;VALUE=DATE:20271227", None, "Urlaub", "RRULE:FREQ=DAILY;COUNT=8\n"))
# --- Two steps (NAME.1.ics, NAME.2.ics)
def series(uid, start, end, summary, rule, seq=0):
    return ev(uid, start, end, summary, "RRULE:%s\nSEQUENCE:%d\n" % (rule, seq))
case("google_moved_series.1", series("move@google.com", "DTSTART;TZID=Europe/Berlin:20270104T100000", "DTEND;TZID=Europe/Berlin:20270104T110000", "Wochenplanung", "FREQ=WEEKLY;COUNT=10"), BERLIN_TZ)
case("google_moved_series.2", series("move@google.com", "DTSTART;TZID=Europe/Berlin:20270104T140000", "DTEND;TZID=Europe/Berlin:20270104T150000", "Wochenplanung", "FREQ=WEEKLY;COUNT=10", 1), BERLIN_TZ)
case("nextcloud_shortened_series.1", series("short@nc", "DTSTART;TZID=Europe/Berlin:20270201T080000", "DTEND;TZID=Europe/Berlin:20270201T083000", "Kurs", "FREQ=DAILY;COUNT=10"), BERLIN_TZ)
case("nextcloud_shortened_series.2", series("short@nc", "DTSTART;TZID=Europe/Berlin:20270201T080000", "DTEND;TZID=Europe/Berlin:20270201T083000", "Kurs", "FREQ=DAILY;COUNT=5", 1), BERLIN_TZ)
inv = ev("040000008200E00074C5B7101A82E00800000000B1", "DTSTART;TZID=W. Europe Standard Time:20270610T130000", "DTEND;TZID=W. Europe Standard Time:20270610T140000", "Lieferantengespräch",
         "ORGANIZER;CN=Einkauf:mailto:einkauf@example.com\nSEQUENCE:0\n")
case("outlook_invitation_then_cancel.1", inv, WEUROPE_TZ, method="REQUEST")
case("outlook_invitation_then_cancel.2", inv.replace("SEQUENCE:0", "SEQUENCE:1\nSTATUS:CANCELLED"), WEUROPE_TZ, method="CANCEL")
case("thunderbird_higher_sequence.1", ev("seq@tb", "DTSTART;TZID=Europe/Berlin:20270920T100000", "DTEND;TZID=Europe/Berlin:20270920T110000", "Entwurf", "SEQUENCE:0\n"), BERLIN_TZ)
case("thunderbird_higher_sequence.2", ev("seq@tb", "DTSTART;TZID=Europe/Berlin:20270921T110000", "DTEND;TZID=Europe/Berlin:20270921T120000", "Endfassung", "SEQUENCE:1\n"), BERLIN_TZ)
case("nextcloud_cancel_one_occurrence.1", series("occ@nc", "DTSTART;TZID=Europe/Berlin:20270301T120000", "DTEND;TZID=Europe/Berlin:20270301T130000", "Mittagsdienst", "FREQ=DAILY;COUNT=5"), BERLIN_TZ)
case("nextcloud_cancel_one_occurrence.2", ev("occ@nc", "DTSTART;TZID=Europe/Berlin:20270303T120000", "DTEND;TZID=Europe/Berlin:20270303T130000", "Mittagsdienst",
     "RECURRENCE-ID;TZID=Europe/Berlin:20270303T120000\nSTATUS:CANCELLED\nSEQUENCE:1\n"), BERLIN_TZ)
case("apple_moved_occurrence.1", series("mv1@apple", "DTSTART;TZID=Europe/Berlin:20270405T090000", "DTEND;TZID=Europe/Berlin:20270405T100000", "Sprechstunde", "FREQ=WEEKLY;COUNT=3"), BERLIN_TZ)
case("apple_moved_occurrence.2", ev("mv1@apple", "DTSTART;TZID=Europe/Berlin:20270413T150000", "DTEND;TZID=Europe/Berlin:20270413T160000", "Sprechstunde (Dienstag)",
     "RECURRENCE-ID;TZID=Europe/Berlin:20270412T090000\nSEQUENCE:1\n"), BERLIN_TZ)
case("outlook_moved_half_hour.1", series("040000008200E00074C5B7101A82E00800000000C1", "DTSTART;TZID=W. Europe Standard Time:20270802T100000", "DTEND;TZID=W. Europe Standard Time:20270802T110000", "Abstimmung", "FREQ=WEEKLY;COUNT=3"), WEUROPE_TZ)
case("outlook_moved_half_hour.2", series("040000008200E00074C5B7101A82E00800000000C1", "DTSTART;TZID=W. Europe Standard Time:20270802T103000", "DTEND;TZID=W. Europe Standard Time:20270802T113000", "Abstimmung", "FREQ=WEEKLY;COUNT=3", 1), WEUROPE_TZ)
case("google_shortened_allday.1", ev("fair@google.com", "DTSTART;VALUE=DATE:20270920", "DTEND;VALUE=DATE:20270923", "Messe"))
case("google_shortened_allday.2", ev("fair@google.com", "DTSTART;VALUE=DATE:20270920", "DTEND;VALUE=DATE:20270922", "Messe", "SEQUENCE:1\n"))
