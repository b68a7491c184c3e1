#pragma once
// The resend of the NFC-e a register's sales issued in contingency, done before the register is
// closed. The fiscal utility screen that sends them (TfrmConsVendaSAT) comes later in the order, so
// the closing reaches it through this interface and the program installs one.
#include <QList>
#include <QString>

class QWidget;

namespace plat {
class Conexao;
}

namespace caixa {

// One row of dsVendas.
struct TVendaContingencia {
    int id_venda = 0;
    bool sat_cancelado = false;
    QString chave_acesso;
    int status_envio_sefaz = 3;
};

class IEnvioNFCeContingencia {
public:
    virtual ~IEnvioNFCeContingencia() = default;
    // EnviaNFCeContingencia(dsVendas, out qtde_notas): true when none failed; qtde_notas is the
    // number tried. It may ask its own question (the log of the errors) and show the log.
    virtual bool EnviaNFCeContingencia(QWidget* owner, const QList<TVendaContingencia>& dsVendas, int& qtde_notas) = 0;
};

// Until the fiscal utilities are built: tries nothing and reports success with 0 tried.
class TEnvioNFCeContingenciaProvisorio : public IEnvioNFCeContingencia {
public:
    bool EnviaNFCeContingencia(QWidget* owner, const QList<TVendaContingencia>& dsVendas, int& qtde_notas) override;
};

// The installed one (the stand-in above when none is).
IEnvioNFCeContingencia& EnvioNFCeContingencia();
// Installs one (the caller keeps it alive); nullptr puts the stand-in back. Returns the previous.
IEnvioNFCeContingencia* DefinirEnvioNFCeContingencia(IEnvioNFCeContingencia* c);

// The register's sales whose NFC-e were issued in contingency and not yet sent.
QList<TVendaContingencia> VendasContingencia(plat::Conexao& c, int id_caixa, int id_empresa);

}  // namespace caixa
