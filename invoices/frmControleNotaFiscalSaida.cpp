#include "frmControleNotaFiscalSaida.h"

#include "frmDetalheNotaSaida.h"
#include "frmLayoutDANFE.h"

#include <VOZaNFe.h>
#include <VOZaNFeDANFeRLClass.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovConsultasNFe.h>
#include <vovEnvEventoNFe.h>

#include <Abortar.h>
#include <DialogoArquivo.h>
#include <Mensagens.h>
#include <Modal.h>

#include <QFile>
#include <QPushButton>

TfrmControleNotaFiscalSaida::TfrmControleNotaFiscalSaida(QWidget* sender, int id_usuario)
    : TfrmModeloConsultaTabelaUnica(
          sender,
          QStringLiteral("select n.id_nota_saida, n.numero, n.serie, n.data_emissao, c.cli_002, n.valor_total, "
                         "case n.id_situacao when 0 then 'EM DIGITAÇÃO' when 11 then 'AUTORIZADA' when 2 then "
                         "'CANCELADA' else cast(n.id_situacao as text) end as situacao from nota_saida n "
                         "left join clientes c on c.emp_001 = n.id_empresa and c.cli_001 = n.id_cliente"),
          {1, 2, 3, 4, 5, 6}, {1, 4},
          {QStringLiteral("Número"), QStringLiteral("Série"), QStringLiteral("Emissão"), QStringLiteral("Cliente"),
           QStringLiteral("Valor Total"), QStringLiteral("Status")},
          0, QStringLiteral("n.id_empresa = :id_empresa"), QStringLiteral("n.numero desc"), 900, 520),
      id_usuario(id_usuario)
{
    setObjectName(QStringLiteral("frmControleNotaFiscalSaida"));
    setWindowTitle(QStringLiteral("Notas Fiscais de Saída"));
    expressoes_busca.insert(1, QStringLiteral("n.numero"));
    expressoes_busca.insert(4, QStringLiteral("c.cli_002"));
    btImprimirDANFEXML = NovoBotao(QStringLiteral("btImprimirDANFEXML"), QStringLiteral("Imprimir DANFE de um XML"));
    connect(btImprimirDANFEXML, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btImprimirDANFEXMLClick(); }); });
}

void TfrmControleNotaFiscalSaida::AbrirNota(int id)
{
    {
        TfrmDetalheNotaSaida f(this, id_usuario, id);
        plat::ExecModal(&f);
    }
    qrConsulta.fechar();
    AbrirConsulta();
}

void TfrmControleNotaFiscalSaida::btNovoClick()
{
    AbrirNota(0);
}

void TfrmControleNotaFiscalSaida::btAbrirRegistroClick()
{
    if (Registros() == 0)
        return;
    AbrirNota(ValorCampo(QStringLiteral("id_nota_saida")).toInt());
}

void TfrmControleNotaFiscalSaida::btImprimirDANFEXMLClick()
{
    ImprimirDANFEDeXML(this);
}

namespace {

enum class TTipoArquivoFiscal { NFe, Evento, Inutilizacao };

// What an XML file holds, by its root: a processed event, a number voiding or else a note.
TTipoArquivoFiscal TipoArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return TTipoArquivoFiscal::NFe;
    const QByteArray inicio = f.read(4096);
    if (inicio.contains("<procEventoNFe") || inicio.contains("<evento ") || inicio.contains("<evento>"))
        return TTipoArquivoFiscal::Evento;
    if (inicio.contains("<ProcInutNFe") || inicio.contains("<procInutNFe") || inicio.contains("<inutNFe") ||
        inicio.contains("<retInutNFe"))
        return TTipoArquivoFiscal::Inutilizacao;
    return TTipoArquivoFiscal::NFe;
}

void NaoReconhecido(const QString& texto, const QString& arquivo)
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), texto + arquivo, plat::Icone::Aviso);
}

}  // namespace

void ImprimirDANFEDeXML(QWidget* dono)
{
    const QString arquivo = plat::EscolherArquivoAbrir(QStringLiteral("Imprimir DANFE de um XML"),
                                                       QStringLiteral("NF-e, evento ou inutilização|*.xml"));
    if (arquivo.isEmpty())
        return;
    TVOZaNFe nfe;
    TVOZaNFeDANFeRL danfe;
    // As the outgoing notes print their DANFE: no invoice line, margins of 0.7 mm.
    danfe.ExibeCampoFatura = false;
    danfe.MargemSuperior = danfe.MargemInferior = danfe.MargemEsquerda = danfe.MargemDireita = 0.7;
    danfe.MostraPreview = true;
    danfe.SetVOZaNFe(&nfe);

    switch (TipoArquivo(arquivo)) {
    case TTipoArquivoFiscal::Evento: {
        bool lido = false;
        try {
            lido = nfe.EventoNFe().LerXML(arquivo) && nfe.EventoNFe().Evento.Count() > 0;
        } catch (const std::exception&) {
            lido = false;
        }
        if (!lido)
            return NaoReconhecido(QStringLiteral("O arquivo escolhido não é um evento de NF-e: "), arquivo);
        danfe.ImprimirEVENTO();
        return;
    }
    case TTipoArquivoFiscal::Inutilizacao: {
        bool lido = false;
        try {
            lido = nfe.InutNFe().LerXML(arquivo);
        } catch (const std::exception&) {
            lido = false;
        }
        if (!lido)
            return NaoReconhecido(QStringLiteral("O arquivo escolhido não é uma inutilização de NF-e: "), arquivo);
        danfe.ImprimirINUTILIZACAO();
        return;
    }
    case TTipoArquivoFiscal::NFe:
        break;
    }

    bool lido = false;
    try {
        lido = nfe.NotasFiscais().LoadFromFile(arquivo) && nfe.NotasFiscais().Count() > 0;
    } catch (const std::exception&) {
        lido = false;
    }
    if (!lido)
        return NaoReconhecido(QStringLiteral("O arquivo escolhido não é uma NF-e: "), arquivo);
    TfrmLayoutDANFE layout(dono);
    if (plat::ExecModal(&layout) != QDialog::Accepted)
        return;
    danfe.SetTipoDANFE(layout.Layout());
    danfe.ImprimirDANFE();
}
