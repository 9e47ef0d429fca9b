# Where an installation puts what it ships beside the programs.
#
# LUMO_SHIPPED_DATA_DIR: the folder of the shipped data files (the calendar
# definition G_KAL.GK3, the help file LumoRask.HLP and every other file
# shipped beside the calendar), relative to the prefix. It is a folder of
# its own: the user's data folder is $XDG_DATA_HOME/LumoRask
# (~/.local/share/LumoRask), which an installation with the prefix ~/.local
# must never write into. The programs look for their shipped files there
# (kShippedDataFolder in src/common/file_names.h names the same folder).
set(LUMO_SHIPPED_DATA_DIR ${CMAKE_INSTALL_DATADIR}/lumorask)
