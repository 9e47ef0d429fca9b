// The errno mapping and the texts of the I/O error codes.
#include "common/io_error.h"

#include <cerrno>

#include "common/string_table.h"

IoCode ioCodeFromErrno(int errnum, bool writing) {
  switch (errnum) {
    case 0: return kIoOk;
    case ENOENT: return kIoFileNotFound;
    case ENOTDIR: return kIoPathNotFound;
    case EMFILE:
    case ENFILE: return kIoTooManyFiles;
    case EACCES:
    case EPERM: return kIoAccessDenied;
    case EBADF: return kIoBadHandle;
    case EXDEV: return kIoNotSameDevice;
    case EROFS: return kIoWriteProtected;
    case EIO: return kIoHardware;
    case ENOSPC:
    case EDQUOT: return kIoWriteFault;
    default: break;
  }
  if (writing) return kIoWriteFault;
  // Any other errno keeps its own number, so the user can report it, unless
  // that number would read as one of the table's codes (the store's own
  // codes 1000..1006 stay clear as well).
  IoCode code = static_cast<IoCode>(errnum % 30000);
  if (ioErrorText(code).rfind(stringText(17), 0) != 0) code += 2000;
  return code;
}

std::string ioErrorText(IoCode code) {
  int number = 0;
  switch (code) {
    case 2: number = 1; break;
    case 3: number = 2; break;
    case 4: number = 3; break;
    case 5: number = 4; break;
    case 6: number = 5; break;
    case 17: number = 6; break;
    case 100: number = 7; break;
    case 101: number = 8; break;
    case 150: number = 9; break;
    case 151: number = 10; break;
    case 152: number = 11; break;
    case 154: number = 12; break;
    case 155:
    case 157:
    case 158:
    case 161: number = 13; break;
    case 156: number = 14; break;
    case 160: number = 15; break;
    case 162: number = 16; break;
    default:
      return stringText(17) + " (" + std::to_string(code) + ")";
  }
  return stringText(number);
}
