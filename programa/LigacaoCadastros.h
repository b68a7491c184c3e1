#pragma once
// The back office's registers behind the ribbon's lists (the customer register behind the selling
// screens' interface is installed with the other screens, Telas.h).

class QWidget;
class TfrmMenu;

namespace programa {

// The user list, modally.
void AbrirUsuarios(QWidget* dono);

// Installs the record forms behind the lists for as long as it lives.
class TLigacaoCadastros {
public:
    explicit TLigacaoCadastros(TfrmMenu* menu);
    ~TLigacaoCadastros();
    TLigacaoCadastros(const TLigacaoCadastros&) = delete;
    TLigacaoCadastros& operator=(const TLigacaoCadastros&) = delete;
};

}  // namespace programa
