#include "frmControleNotaFiscalSaida.h"

#include "frmDetalheNotaSaida.h"

#include <VOZaNFe.h>
#include <VOZaNFeDANFeRLClass.h>
#include <VOZaNFeNotasFiscais.h>

#include <Abortar.h>
#include <DialogoArquivo.h>
#include <Mensagens.h>
#include <Modal.h>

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
    ImprimirDANFEDeXML();
}

void ImprimirDANFEDeXML()
{
    const QString arquivo = plat::EscolherArquivoAbrir(QStringLiteral("Imprimir DANFE de um XML"), QStringLiteral("NF-e|*.xml"));
    if (arquivo.isEmpty())
        return;
    TVOZaNFe nfe;
    TVOZaNFeDANFeRL danfe;
    // As the outgoing notes print their DANFE: no invoice line, margins of 0.7 mm.
    danfe.ExibeCampoFatura = false;
    danfe.MargemSuperior = danfe.MargemInferior = danfe.MargemEsquerda = danfe.MargemDireita = 0.7;
    danfe.MostraPreview = true;
    danfe.SetVOZaNFe(&nfe);
    bool lido = false;
    try {
        lido = nfe.NotasFiscais().LoadFromFile(arquivo) && nfe.NotasFiscais().Count() > 0;
    } catch (const std::exception&) {
        lido = false;
    }
    if (!lido) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("O arquivo escolhido não é uma NF-e: ") + arquivo,
                              plat::Icone::Aviso);
        return;
    }
    danfe.ImprimirDANFE();
}
