/*
 * Runs two register forms modally over the main window, each living on the stack until its dialog
 * closes.
 */
#include "CadastrosMesaPOS.h"

#include "frmCadastroPOS.h"
#include "frmDetalhemesa.h"
#include "frmMenu.h"

#include <Modal.h>

namespace programa {

void ExecutarDetalheMesa(TfrmMenu* menu)
{
    TfrmDetalhemesa f(menu);
    plat::ExecModal(&f);
}

void ExecutarCadastroPOS(TfrmMenu* menu)
{
    TfrmCadastroPOS f(menu);
    plat::ExecModal(&f);
}

}  // namespace programa
