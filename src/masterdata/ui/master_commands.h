// Wires the data-maintenance commands of the "&Datei" menu into the main
// frame: 101 "&Abteilung...", 102 "B&ereich..." and 104 "&Packen".
#pragma once

#include <string>

class AppointmentStore;
class MainFrame;

// `directory` is the program directory holding the master-data files;
// `store` the program's appointment store (deletions and packing need it).
void installMasterDataCommands(MainFrame& frame, const std::string& directory,
                               AppointmentStore* store);
