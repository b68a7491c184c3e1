#pragma once
// The closing screen as the selling screens open it: the map on its current row's sale (sale number
// 0, not in touch mode), the counter with its sale number and the touch keyboard when asked.
#include "FechamentoVenda.h"

namespace fechamento {

class TFechamentoMapa : public IFechamentoVenda {
public:
    bool Abrir(QWidget* owner, int id_venda) override;
    bool AbrirBalcao(QWidget* owner, int id_venda, int nro_venda, bool modo_touch) override;
};

}  // namespace fechamento
