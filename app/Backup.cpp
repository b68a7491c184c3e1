#include "Backup.h"

void BackupAutomatico() {}
