#include "VOZaECF.h"

// The footer's sections come next; until then a receipt has none.
QString TVOZaECF::GetRodapePaf() { return QString(); }
