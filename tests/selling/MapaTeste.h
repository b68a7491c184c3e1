#pragma once
// The table map as the map tests open it, and a click on one of its cells.
#include "frmControleMesa.h"

#include <QRadioButton>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

namespace mapateste {

// The map of tables, shown as the ribbon shows it.
inline std::unique_ptr<TfrmControleMesa> NovoMapa()
{
    auto m = std::make_unique<TfrmControleMesa>(nullptr, QStringLiteral("M"));
    m->executarFormShow();
    return m;
}

// Clicks the cell of table or tab `nro` of the mode the map is in; fails the test when the map has none.
inline void Selecionar(TfrmControleMesa& m, int nro)
{
    const int linha = m.qrVendaMesa->localizar(nro, m.rbMesa->isChecked() ? QStringLiteral("M") : QStringLiteral("C"));
    ASSERT_GE(linha, 0) << nro;
    m.IrPara(linha);
    m.DBCtrlGrid1Click();
}

}  // namespace mapateste
