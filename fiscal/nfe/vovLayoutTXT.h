#pragma once
// The NF-e TXT layouts: for each layout version, one template line per record of the TXT form,
// "<GROUP>  RECORD|TAG¨|TAG¨", which the XML writer fills as it writes the groups and fields.
#include <QString>

// The layout of "1.10", "2.00", "3.10" or "4.00" (compared as text), each template line upper-cased
// and followed by CR LF; any other version gives an empty text, and the writer then writes no TXT.
QString MontarLayoutTXT(const QString& versao);
