#pragma once
// The A4 printout of a number voiding as the tax authority answered it: the authority, environment,
// year, model, series and the numbers voided, the status, protocol and justification. The issuer's
// band is filled from the note when one is given but stays hidden.
#include "VOZaNFeDAInutRL.h"

class TfrmNFeDAInutRLRetrato : public TfrmNFeDAInutRL {
public:
    TfrmNFeDAInutRLRetrato();

private:
    void RLInutBeforePrint();
};
