// The route's card-payment component and its handlers: while a card is paid the TEF component drives
// the route's printer through these events (subtotal, payments, closing, the vouchers in linked
// receipts or management reports), asks the printer's state and subtotal, and shows the manager's
// messages. The handlers never let a printer error out: RetornoECF 0 tells the component the
// command failed, and the component asks whether to try again. They answer through the steps the
// fiscal menu's handlers share (ComandosTEFECF.h); the route cancels a receipt with its sale's mark.
//
// The confirmed cards are written to their payment lines in one transaction. Money already charged
// is never forgotten: when the rows cannot be written (twice), they wait in ECF/tef-pendentes in the
// program folder, and the next confirmation on this terminal writes them before its own.
#include "GeradorECF.h"

#include "ComandosTEFECF.h"

#include <ConfigArquivo.h>
#include <Projeto.h>

#include <Arquivos.h>
#include <EntradaUsuario.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <Sql.h>

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// --- the confirmed cards' rows ------------------------------------------------------------------------

// One confirmed card as its payment line keeps it.
struct LinhaTEF {
    int venda = 0, empresa = 0, item = 0;
    QString nsu, confirmacao, rede, campo11;

    QByteArray json() const
    {
        const QJsonObject o{{QStringLiteral("venda"), venda},         {QStringLiteral("empresa"), empresa},
                            {QStringLiteral("item"), item},           {QStringLiteral("nsu"), nsu},
                            {QStringLiteral("confirmacao"), confirmacao}, {QStringLiteral("rede"), rede},
                            {QStringLiteral("campo11"), campo11}};
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    }
    static bool deJson(const QByteArray& linha, LinhaTEF& r)
    {
        const QJsonDocument d = QJsonDocument::fromJson(linha);
        if (!d.isObject())
            return false;
        const QJsonObject o = d.object();
        if (!o.value(QStringLiteral("venda")).isDouble() || !o.value(QStringLiteral("item")).isDouble())
            return false;
        r.venda = o.value(QStringLiteral("venda")).toInt();
        r.empresa = o.value(QStringLiteral("empresa")).toInt();
        r.item = o.value(QStringLiteral("item")).toInt();
        r.nsu = o.value(QStringLiteral("nsu")).toString();
        r.confirmacao = o.value(QStringLiteral("confirmacao")).toString();
        r.rede = o.value(QStringLiteral("rede")).toString();
        r.campo11 = o.value(QStringLiteral("campo11")).toString();
        return true;
    }
};

QString ArquivoTEFPendentes()
{
    return plat::CaminhoPrograma(QStringLiteral("ECF/tef-pendentes"));
}

// The file holds one card a line. A line this program cannot read is kept as it is, never dropped.
struct PendentesTEF {
    std::vector<LinhaTEF> linhas;
    QList<QByteArray> ilegiveis;
    bool existe = false;
};

PendentesTEF LerPendentesTEF()
{
    PendentesTEF p;
    QByteArray dados;
    const int erro = plat::LerSemSeguirLink(ArquivoTEFPendentes(), 16 * 1024 * 1024, dados);
    if (erro != 0)
        return p;
    p.existe = true;
    for (const QByteArray& bruta : dados.split('\n')) {
        const QByteArray linha = bruta.trimmed();
        if (linha.isEmpty())
            continue;
        LinhaTEF l;
        if (LinhaTEF::deJson(linha, l))
            p.linhas.push_back(l);
        else
            p.ilegiveis << linha;
    }
    return p;
}

// Replaces the file with these lines (none: the file goes). Empty on success, else the reason.
QString GravarPendentesTEF(const std::vector<LinhaTEF>& linhas, const QList<QByteArray>& ilegiveis)
{
    const QString arquivo = ArquivoTEFPendentes();
    if (linhas.empty() && ilegiveis.isEmpty()) {
        if (QFileInfo::exists(arquivo) && !QFile::remove(arquivo))
            return QStringLiteral("não foi possível apagar ") + arquivo;
        plat::SincronizarPasta(QFileInfo(arquivo).absolutePath());
        return QString();
    }
    QByteArray dados;
    for (const QByteArray& l : ilegiveis)
        dados += l + '\n';
    for (const LinhaTEF& l : linhas)
        dados += l.json() + '\n';
    const QString pasta = QFileInfo(arquivo).absolutePath();
    if (!QDir().mkpath(pasta))
        return QStringLiteral("não foi possível criar ") + pasta;
    const int erro = plat::GravarAtomicamente(arquivo, dados, true);
    return erro == 0 ? QString() : plat::TextoErrno(erro);
}

// Every line in one transaction.
void GravarLinhasTEF(plat::Conexao& conexao, const std::vector<LinhaTEF>& linhas)
{
    plat::Transacao t(&conexao);
    plat::Consulta q(&conexao);
    q.definirSQL(QStringLiteral(
        " update encerravendaitem set tef_transacao=:transacao,  tef_confirmacao=:confirmacao, tef_rede=:rede, "
        "tef_campo_11=:campo11  where ite_001=:item and emp_001=:id_empresa and enc_001 in (select enc_001 from "
        "encerravenda where ven_001=:id_venda and emp_001=:id_empresa)"));
    for (const LinhaTEF& l : linhas) {
        q.parametro(QStringLiteral("transacao"), l.nsu);
        q.parametro(QStringLiteral("confirmacao"), l.confirmacao);
        q.parametro(QStringLiteral("rede"), l.rede);
        q.parametro(QStringLiteral("campo11"), l.campo11);
        q.parametro(QStringLiteral("item"), l.item);
        q.parametro(QStringLiteral("id_venda"), l.venda);
        q.parametro(QStringLiteral("id_empresa"), l.empresa);
        q.executar();
    }
    t.confirmar();
}

}  // namespace

TTEF::TTEF(const QString& arquivoConfig, QObject* AOwner) : TVOZaTEFD(AOwner)
{
    const QString arquivo = arquivoConfig.isEmpty() ? ArquivoConfiguracaoECF() : arquivoConfig;
    tipo_tef = ecftef::GerenciadorConfigurado(arquivo);
    ecftef::ConfigurarTEF(*this, arquivo);

    SetSuportaSaque(LerConfigLogico(QStringLiteral("ckTEFSuportaSaque"), arquivo, true));
    SetSuportaDesconto(LerConfigLogico(QStringLiteral("ckTEFSuportaDesconto"), arquivo, true));
    SetSuportaReajusteValor(LerConfigLogico(QStringLiteral("ckTEFSuportaReajusteValor"), arquivo, true));

    // The main window's caption is the application's name.
    Identificacao().SetNomeAplicacao(QCoreApplication::applicationName());
    Identificacao().SetRazaoSocial(Projeto.sEmp);
    Identificacao().SetSoftwareHouse(Projeto.sSoftwareHouse);
    Identificacao().SetVersaoAplicacao(plat::VersaoExecutavel());
}

void GerarECF::LigarEventosTEF()
{
    TTEF& t = *FVOZaTef;
    t.OnComandaECF = [this](TVOZaTEFDOperacaoECF o, TVOZaTEFDResp* r, int& ret) { VOZaTEFDComandaECF(o, r, ret); };
    t.OnComandaECFSubtotaliza = [this](const plat::Decimal& d, int& ret) { VOZaTEFDComandaECFSubtotaliza(d, ret); };
    t.OnComandaECFPagamento = [this](const QString& i, const plat::Decimal& v, int& ret) {
        VOZaTEFDComandaECFPagamento(i, v, ret);
    };
    t.OnComandaECFAbreVinculado = [this](const QString& coo, const QString& i, const plat::Decimal& v, int& ret) {
        VOZaTEFDComandaECFAbreVinculado(coo, i, v, ret);
    };
    t.OnComandaECFImprimeVia = [this](TVOZaTEFDTipoRelatorio tipo, int via, const QStringList& img, int& ret) {
        VOZaTEFDComandaECFImprimeVia(tipo, via, img, ret);
    };
    t.OnInfoECF = [this](TVOZaTEFDInfoECF o, QString& ret) { VOZaTEFDInfoECF(o, ret); };
    t.OnExibeMsg = [this](TVOZaTEFDOperacaoMensagem o, const QString& m, int& r) { VOZaTEFDExibeMsg(o, m, r); };
    t.OnDepoisConfirmarTransacoes = [this](TVOZaTEFDRespostasPendentes* p) { VOZaTEFDDepoisConfirmarTransacoes(p); };
    t.OnAguardaResp = [this](const QString& a, int s, bool& i) { VOZaTEFDAguardaResp(a, s, i); };
    t.OnAntesCancelarTransacao = [this](TVOZaTEFDResp* r) { VOZaTEFDAntesCancelarTransacao(r); };
    t.OnAntesFinalizarRequisicao = [this](TVOZaTEFDReq* r) { VOZaTEFDAntesFinalizarRequisicao(r); };
    t.OnBloqueiaMouseTeclado = [this](bool b, bool& tratado) { VOZaTEFDBloqueiaMouseTeclado(b, tratado); };
    t.OnMudaEstadoReq = [this](TVOZaTEFDReqEstado e) { VOZaTEFDMudaEstadoReq(e); };
    t.OnMudaEstadoResp = [this](TVOZaTEFDRespEstado e) { VOZaTEFDMudaEstadoResp(e); };
    t.OnRestauraFocoAplicacao = [this](bool& tratado) { VOZaTEFDRestauraFocoAplicacao(tratado); };
}

void GerarECF::VOZaTEFDComandaECF(TVOZaTEFDOperacaoECF Operacao, TVOZaTEFDResp*, int& RetornoECF)
{
    RetornoECF = ecftef::ComandaECF(*FVOZaECF, Operacao, [this] {
        QString erro;
        if (!CancelarCupomDaVenda(erro))
            throw plat::Erro(erro);
    });
}

void GerarECF::VOZaTEFDComandaECFSubtotaliza(const plat::Decimal& DescAcre, int& RetornoECF)
{
    RetornoECF = ecftef::ComandaECFSubtotaliza(*FVOZaECF, DescAcre, Projeto.sInfoDevSistema2);
}

void GerarECF::VOZaTEFDComandaECFPagamento(const QString& IndiceECF, const plat::Decimal& Valor, int& RetornoECF)
{
    TECF& ecf = *FVOZaECF;
    RetornoECF = ecftef::Comandar([&] {
        if (ecf.Estado() == estNaoFiscal)
            ecf.EfetuaPagamentoNaoFiscal(IndiceECF, Valor, QByteArray(), false);
        else
            ecf.EfetuaPagamento(IndiceECF, Valor, QString(), false, 0);
    });
}

void GerarECF::VOZaTEFDComandaECFAbreVinculado(const QString& COO, const QString& IndiceECF,
                                               const plat::Decimal& Valor, int& RetornoECF)
{
    RetornoECF = ecftef::ComandaECFAbreVinculado(*FVOZaECF, COO, IndiceECF, Valor);
}

void GerarECF::VOZaTEFDComandaECFImprimeVia(TVOZaTEFDTipoRelatorio TipoRelatorio, int,
                                            const QStringList& ImagemComprovante, int& RetornoECF)
{
    RetornoECF = ecftef::ComandaECFImprimeVia(*FVOZaECF, TipoRelatorio, ImagemComprovante);
}

void GerarECF::VOZaTEFDInfoECF(TVOZaTEFDInfoECF Operacao, QString& RetornoECF)
{
    ecftef::InfoECF(*FVOZaECF, *FVOZaTef, Operacao, RetornoECF);
}

void GerarECF::VOZaTEFDExibeMsg(TVOZaTEFDOperacaoMensagem Operacao, const QString& Mensagem, int& AModalResult)
{
    ecftef::ExibeMsg(Operacao, Mensagem, AModalResult, ecftef::MensagensTEF::SoAvisosEPerguntas);
}

void GerarECF::VOZaTEFDDepoisConfirmarTransacoes(TVOZaTEFDRespostasPendentes* RespostasPendentes)
{
    // This terminal's cards that could not be written before go first.
    PendentesTEF pendentes = LerPendentesTEF();
    std::vector<LinhaTEF> linhas = pendentes.linhas;
    for (int i = 0; RespostasPendentes && i < RespostasPendentes->Count(); ++i) {
        const auto transacao = std::find_if(cds_transacoes_tef.begin(), cds_transacoes_tef.end(),
                                            [i](const TransacaoTEF& t) { return t.indice_tef == i; });
        if (transacao == cds_transacoes_tef.end())
            continue;
        TVOZaTEFDResp* r = RespostasPendentes->Objects(i);
        LinhaTEF l;
        l.venda = id_venda;
        l.empresa = id_empresa;
        l.item = transacao->npagto;
        l.nsu = r->NSU;
        l.confirmacao = r->Header + QStringLiteral(" ID: ") + QString::number(r->ID);
        l.rede = r->Rede;
        TVOZaInformacao* campo11 = r->LeInformacao(11, 0);
        l.campo11 = campo11 ? campo11->AsString() : QString();
        linhas.push_back(l);
    }
    if (linhas.empty())
        return;

    QString erro;
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            GravarLinhasTEF(conexao(), linhas);
            erro.clear();
            break;
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }
    if (erro.isEmpty()) {
        if (pendentes.existe)
            GravarPendentesTEF({}, pendentes.ilegiveis);
        return;
    }
    // The cards are charged and confirmed: what the sale could not take is kept for the next time.
    const QString falhaArquivo = GravarPendentesTEF(linhas, pendentes.ilegiveis);
    QString texto = QStringLiteral("Transação TEF confirmada, mas não gravada na venda: ") + erro;
    if (!falhaArquivo.isEmpty())
        texto += QStringLiteral("\r\nNem foi possível guardá-la em ") + ArquivoTEFPendentes() +
                 QStringLiteral(": ") + falhaArquivo;
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Aviso);
}

void GerarECF::VOZaTEFDAguardaResp(const QString& Arquivo, int, bool& Interromper)
{
    // These managers ask the operator for typed data while the component waits ("23"): the keyboard
    // must be free for it.
    const TVOZaTEFDTipo gp = FVOZaTef->GPAtual();
    if ((gp == TVOZaTEFDTipo::gpCliSiTef || gp == TVOZaTEFDTipo::gpVeSPague) && Arquivo == QLatin1String("23") &&
        FVOZaTef->TecladoBloqueado())
        FVOZaTef->BloquearMouseTeclado(false);
    QCoreApplication::processEvents();
    Interromper = false;
}

void GerarECF::VOZaTEFDAntesCancelarTransacao(TVOZaTEFDResp*)
{
    TECF& ecf = *FVOZaECF;
    QString erro;
    switch (ecf.Estado()) {
    case estVenda:
    case estPagamento:
        // the card is undone all the same; a receipt whose mark stays is cancelled next time
        CancelarCupomDaVenda(erro);
        break;
    case estRelatorio: ecf.FechaRelatorio(); break;
    case estBloqueada:
    case estRequerZ:
    case estRequerX:
    case estNaoFiscal: ecf.CorrigeEstadoErro(false); break;
    default: break;
    }
}

void GerarECF::VOZaTEFDAntesFinalizarRequisicao(TVOZaTEFDReq*) {}

void GerarECF::VOZaTEFDBloqueiaMouseTeclado(bool, bool& Tratado)
{
    Tratado = false;
}

void GerarECF::VOZaTEFDMudaEstadoReq(TVOZaTEFDReqEstado) {}

void GerarECF::VOZaTEFDMudaEstadoResp(TVOZaTEFDRespEstado) {}

void GerarECF::VOZaTEFDRestauraFocoAplicacao(bool& Tratado)
{
    plat::EntradaUsuario().restaurarFoco();
    Tratado = false;
}

bool GerarECF::CancelarCupomDaVenda(QString& erro)
{
    // As on the route's own failure path, the sale's mark goes before its receipt: a mark left on
    // a cancelled receipt would later pass for a closed one. A mark that cannot be cleared keeps
    // the receipt open for the next attempt, which cancels it and clears the mark.
    if (m_cooMarcado > 0 && !LimparMarca(id_venda, id_empresa, erro))
        return false;
    FVOZaECF->CancelaCupom(0);
    return true;
}
