#pragma once
// The closing screen as the map opens it: the current row's sale, sale number 0, not in touch mode.
#include "FechamentoVenda.h"

namespace fechamento {

class TFechamentoMapa : public IFechamentoVenda {
public:
    bool Abrir(QWidget* owner, int id_venda) override;
};

}  // namespace fechamento
