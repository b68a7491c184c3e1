#pragma once
// The automatic backup of the start. Switched on by the terminal's settings; the backup itself
// comes with the backup routine, so for now the start has nothing to run here.
void BackupAutomatico();
