#include "UtilitariosFiscaisPrograma.h"

#include <FormulariosPDV.h>
#include <NFCeContingencia.h>
#include <frmConsVendaSAT.h>
#include <frmReimpressaoCupom.h>

#include <Mensagens.h>
#include <Modal.h>

#include <QPointer>

namespace programa {

void AbrirConsVendaSAT(QWidget* owner)
{
    try {
        auto* f = new TfrmConsVendaSAT(owner);
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->setWindowModality(Qt::ApplicationModal);
        f->show();
    } catch (const std::exception& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QString::fromUtf8(e.what()), plat::Icone::Erro);
    }
}

void AbrirReimpressaoCupom(QWidget* owner, const QString& Modo)
{
    try {
        TfrmReimpressaoCupom f(owner, Modo);
        plat::ExecModal(&f);
    } catch (const std::exception& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QString::fromUtf8(e.what()), plat::Icone::Erro);
    }
}

namespace {

struct TConsVendaSATPDV : pdv::IConsVendaSAT {
    void Abrir(QWidget* owner) override { AbrirConsVendaSAT(owner); }
};

struct TReimpressaoCupomPDV : pdv::IReimpressaoCupom {
    void Abrir(QWidget* owner, const QString& Modo) override { AbrirReimpressaoCupom(owner, Modo); }
};

struct TContingenciaFechamento : caixa::IEnvioNFCeContingencia {
    bool EnviaNFCeContingencia(QWidget*, const QList<caixa::TVendaContingencia>& dsVendas, int& qtde_notas) override
    {
        QList<TNotaContingencia> lista;
        for (const caixa::TVendaContingencia& v : dsVendas)
            lista.append({v.id_venda, v.chave_acesso, v.status_envio_sefaz, v.sat_cancelado});
        return TfrmConsVendaSAT::EnviaNFCeContingencia(lista, qtde_notas);
    }
};

}  // namespace

struct TUtilitariosFiscaisLigados::Ligacoes {
    TConsVendaSATPDV consulta;
    TReimpressaoCupomPDV reimpressao;
    TContingenciaFechamento contingencia;
};

TUtilitariosFiscaisLigados::TUtilitariosFiscaisLigados() : d(std::make_unique<Ligacoes>())
{
    pdv::DefinirConsVendaSAT(&d->consulta);
    pdv::DefinirReimpressaoCupom(&d->reimpressao);
    caixa::DefinirEnvioNFCeContingencia(&d->contingencia);
}

TUtilitariosFiscaisLigados::~TUtilitariosFiscaisLigados()
{
    pdv::DefinirConsVendaSAT(nullptr);
    pdv::DefinirReimpressaoCupom(nullptr);
    caixa::DefinirEnvioNFCeContingencia(nullptr);
}

}  // namespace programa
