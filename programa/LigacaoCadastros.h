#pragma once
// The back office's registers behind the ribbon's lists and behind the interfaces the selling,
// delivery, product and stock screens open them through.
#include <memory>

class QWidget;
class TfrmMenu;

namespace programa {

// The user list, modally.
void AbrirUsuarios(QWidget* dono);

class TLigacaoCadastros {
public:
    explicit TLigacaoCadastros(TfrmMenu* menu);
    ~TLigacaoCadastros();
    TLigacaoCadastros(const TLigacaoCadastros&) = delete;
    TLigacaoCadastros& operator=(const TLigacaoCadastros&) = delete;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

}  // namespace programa
