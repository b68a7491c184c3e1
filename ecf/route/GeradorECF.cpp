#include "GeradorECF.h"

#include "ComandosTEFECF.h"

#include <VOZaECFDadosRZ.h>

#include <ChavePAF.h>
#include <ConfigArquivo.h>
#include <Projeto.h>
#include <TiposTrava.h>
#include <Utilitarios.h>

#include <PastaPrograma.h>
#include <Segredos.h>
#include <Sql.h>

#include <QElapsedTimer>

namespace {

const QString kErroCupomTEFAberto = QStringLiteral("O cupom fiscal não foi fechado pela operação TEF.");
const QString kErroCupomTEFCancelado = QStringLiteral("O cupom fiscal foi cancelado pela operação TEF.");
const QString kOutroTerminal = QStringLiteral("Outro terminal está emitindo o cupom fiscal desta venda.");
const QString kOutraImpressora = QStringLiteral("A impressora fiscal deste terminal não é a que emitiu o cupom desta venda.");

std::int32_t ChaveVenda(int empresa, int venda)
{
    return plat::ChaveTrava(QStringLiteral("venda:%1").arg(empresa), venda);
}

// This computer's name as the mark keeps it.
QString NomeTerminal()
{
    return NomeComputador().left(100);
}

QString AvisoNaoGravado(int coo, const QString& erro)
{
    return QStringLiteral("Cupom fiscal COO %1 emitido, mas não gravado na venda: ").arg(coo) + erro;
}

// f() tried twice: a statement whose connection failed once is sent again; false with the error
// of the first try (what went wrong; the second often only finds the connection gone).
template <class F>
bool DuasVezes(F f, QString& erro)
{
    erro.clear();
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            if (erro.isEmpty())
                erro = QString::fromUtf8(e.what()).trimmed();
        }
    }
    return false;
}

// The codes sold without a rate of the printer's table: exempt, not taxed, tax already collected.
QString AliquotaSemTabela(const QString& cstCsosn)
{
    if (cstCsosn == QLatin1String("40") || cstCsosn == QLatin1String("400"))
        return QStringLiteral("II");
    if (cstCsosn == QLatin1String("41") || cstCsosn == QLatin1String("300"))
        return QStringLiteral("NN");
    if (cstCsosn == QLatin1String("60") || cstCsosn == QLatin1String("500"))
        return QStringLiteral("FF");
    return QString();
}

// An item's approximate tax, to the cent with halves up, as the other fiscal documents round it.
plat::Decimal Imposto(const plat::Decimal& aliquota, const plat::Decimal& total)
{
    return (aliquota * total).dividido(plat::Decimal(100), 2, plat::Decimal::Arredondamento::MeioParaCima);
}

}  // namespace

TTemposECF& TemposECF()
{
    static TTemposECF t;
    return t;
}

const QString kPastaBibliotecasECF = QStringLiteral("EDECFPATHDLL");
const QString kChaveBematech1 = QStringLiteral("EDECFCHAVEBEMATECH1");
const QString kChaveBematech2 = QStringLiteral("EDECFCHAVEBEMATECH2");

QString ArquivoConfiguracaoECF()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}

TECF::TECF(const QString& arquivoConfig, QObject* AOwner) : TVOZaECF(AOwner)
{
    const QString arquivo = arquivoConfig.isEmpty() ? ArquivoConfiguracaoECF() : arquivoConfig;
    ecftef::ConfigurarECF(*this, arquivo);
    ecftef::ConfigurarLinhaECF(*this, arquivo, ecftef::LinhaAusente::LinhaComum);
    SetBloqueiaMouseTeclado(false);
    // The rest from one load of the file: each protected read would otherwise take the whole table.
    TConfigMemoria config(arquivo);
    config.carregar();
    // The makers' libraries: their folder, and the keys the Bematech library asks for.
    SetPathDLL(config.texto(kPastaBibliotecasECF.toUpper()));
    {
        QString chave1 = config.segredo(kChaveBematech1.toUpper());
        QString chave2 = config.segredo(kChaveBematech2.toUpper());
        SetChavesBiblioteca(chave1, chave2);
        plat::ApagarSegredo(chave1);
        plat::ApagarSegredo(chave2);
    }
    forma_pag_duas_casas = config.logico(QStringLiteral("CKECFINDICEFORMAPAGDUASCASAS"), false);

    // The PAF files it writes are signed with the terminal's key.
    LigarChavePAF(*this, arquivo);
    Ativar();
}

GerarECF::GerarECF(plat::Conexao* conexao, const QString& arquivoConfig)
    : m_conexao(conexao), m_arquivoConfig(arquivoConfig.isEmpty() ? ArquivoConfiguracaoECF() : arquivoConfig)
{
    try {
        FVOZaECF = std::make_unique<TECF>(m_arquivoConfig);
        FVOZaTef = std::make_unique<TTEF>(m_arquivoConfig);
        LigarEventosTEF();
    } catch (const std::exception& e) {
        mensagem = QString::fromUtf8(e.what());
        throw;
    }
    // Whatever drives the printer (this route or the TEF component through the handlers), the
    // component tells when a receipt was really closed or cancelled.
    FVOZaECF->OnDepoisFechaCupom = [this](const QString&, int) {
        m_cupomFechado = true;
        m_cooFechado = LerCOO();
    };
    FVOZaECF->OnDepoisCancelaCupom = [this](TVOZaECF*) { m_cupomCancelado = true; };
}

GerarECF::~GerarECF()
{
    FVOZaTef.reset();
    if (FVOZaECF && FVOZaECF->Ativo()) {
        try {
            FVOZaECF->Desativar();
        } catch (...) {
        }
    }
}

plat::Conexao& GerarECF::conexao() const
{
    return *plat::Conexao::ouPrincipal(m_conexao);
}

void GerarECF::CarregarDadosVenda(plat::Consulta& cabecalho, plat::Consulta& itens, plat::Consulta& pagamentos)
{
    cabecalho.definirSQL(QStringLiteral(R"(SELECT coalesce(nullif(trim(EV.VEN_CPFCONSUM), ''), c.cli_004) AS CpfCnpjCliente,
       coalesce(nullif(trim(v.nome_cliente), ''), c.cli_002) AS Cliente, ES.EST_003 AS EMIT_UF,
       c.cep_004 AS logradouro, c.cli_008 AS numero, c.cep_003 AS bairro,
       coalesce(c.cidade_desc, CC.CID_002) AS municipio, c.uf AS estado,
       COALESCE(EM.CRT_CODIGO, 0) AS Regime, EV.ENC_007 AS Descto, EV.ENC_006 AS Acresc
  FROM VENDA V
  JOIN ENCERRAVENDA EV ON (EV.VEN_001 = V.VEN_001) AND (EV.EMP_001 = V.EMP_001)
  JOIN EMPRESAS EM ON (EM.EMP_001 = V.EMP_001)
  LEFT JOIN CIDADES CE ON (CE.CID_001 = EM.CID_001)
  LEFT JOIN ESTADOS ES ON (ES.EST_001 = CE.EST_001)
  LEFT JOIN CLIENTES c ON (c.cli_001 = v.cli_001) AND (c.emp_001 = v.emp_001)
  LEFT JOIN CIDADES CC ON (CC.CID_001 = c.cid_001)
 WHERE V.VEN_001 = :VENDA
   AND V.EMP_001 = :EMPRESA)"));
    // The tax-estimate rates come from the ibpt row of the product's NCM (its unique index), else
    // the company's defaults.
    itens.definirSQL(QStringLiteral(R"(SELECT M.MAT_001 AS codigo, M.MAT_003 AS descricao, U.UNI_003 AS Unidade,
       I.ITE_002 AS Quant, round(I.ITE_005 / nullif(I.ITE_002, 0), 3) AS Unitario, I.ITE_005 AS Total,
       M.CST_CONSUMIDOR AS ICMS_CST, M.CSO_CODIGO AS ICMS_CSOSN, M.ICMS AS ICMS_Perc,
       coalesce(T.ALIQMUNICIPAL, E.ALIQMUNICIPALPADRAO, 0) AS ALIQMUNICIPAL,
       coalesce(T.ALIQESTADUAL, E.ALIQESTADUALPADRAO, 0) AS ALIQESTADUAL,
       coalesce(T.ALIQFEDNACIONAL, E.ALIQFEDNACIONALPADRAO, 0) AS ALIQFEDERAL
  FROM VENDAITEM I
  JOIN EMPRESAS E ON E.EMP_001 = I.EMP_001
  JOIN MATERIAIS M ON (M.MAT_001 = I.MAT_001) AND (M.EMP_001 = I.EMP_001)
  JOIN UNIDADES U ON (U.UNI_001 = M.UNI_001) AND (U.EMP_001 = M.EMP_001)
  LEFT JOIN IBPT T ON T.NCM = M.NCM
 WHERE I.VEN_001 = :VENDA
   AND I.SIT_001 NOT IN (0,1,2,3)
   AND I.EMP_001 = :EMPRESA
 ORDER BY I.ITE_001)"));
    // Card (TEF) payments last: the TEF component closes the receipt once the cards cover the rest.
    pagamentos.definirSQL(QStringLiteral(R"(SELECT CASE WHEN F.B_TEF THEN 1 ELSE 0 END AS ORDEM_TEF,
       (P.ITE_003 + coalesce(P.troco_dinheiro, 0)) AS Valor, P.ITE_001 AS nPagto, F.CODIGO_ECF,
       F.FOR_002 AS descricao_forma, F.B_TEF
  FROM ENCERRAVENDA EV
  JOIN ENCERRAVENDAITEM P ON (P.ENC_001 = EV.ENC_001) AND (P.EMP_001 = EV.EMP_001)
  JOIN FORMAPGTO F ON (F.EMP_001 = P.EMP_001) AND (F.FOR_001 = P.id_formapgto)
 WHERE EV.VEN_001 = :VENDA
   AND EV.EMP_001 = :EMPRESA
 ORDER BY 1, P.ITE_001)"));
    for (plat::Consulta* q : {&cabecalho, &itens, &pagamentos}) {
        q->parametro(QStringLiteral("VENDA"), id_venda);
        q->parametro(QStringLiteral("EMPRESA"), id_empresa);
        q->reutilizarPlano();
    }
    plat::Consulta::abrirJuntas({&cabecalho, &itens, &pagamentos});
}

void GerarECF::PrepararVenda(plat::Consulta& c, plat::Consulta& i, plat::Consulta& p)
{
    dest_CNPJCPF = c.texto(QStringLiteral("cpfcnpjcliente")).trimmed();
    dest_Nome = c.texto(QStringLiteral("cliente")).trimmed();
    emit_uf = c.texto(QStringLiteral("emit_uf")).trimmed().toUpper();
    logradouro = c.texto(QStringLiteral("logradouro"));
    numero = c.texto(QStringLiteral("numero"));
    bairro = c.texto(QStringLiteral("bairro"));
    municipio = c.texto(QStringLiteral("municipio"));
    estado = c.texto(QStringLiteral("estado"));
    const int regime = c.inteiro(QStringLiteral("regime"));
    plat::Decimal desconto = c.decimal(QStringLiteral("descto")).arredondado(2);
    plat::Decimal acrescimo = c.decimal(QStringLiteral("acresc")).arredondado(2);
    if (desconto.sinal() > 0 && acrescimo.sinal() > 0) {
        if (desconto >= acrescimo) {
            desconto -= acrescimo;
            acrescimo = plat::Decimal();
        } else {
            acrescimo -= desconto;
            desconto = plat::Decimal();
        }
    }
    lr_TotalEstadual = lr_TotalMunicipal = lr_TotalFederal = plat::Decimal();
    for (i.primeiro(); !i.fim(); i.proximo()) {
        const plat::Decimal total = i.decimal(QStringLiteral("total")).arredondado(2);
        lr_TotalEstadual += Imposto(i.decimal(QStringLiteral("aliqestadual")), total);
        lr_TotalMunicipal += Imposto(i.decimal(QStringLiteral("aliqmunicipal")), total);
        lr_TotalFederal += Imposto(i.decimal(QStringLiteral("aliqfederal")), total);
        const QString cstCsosn = regime == 3 ? QStringLiteral("%1").arg(i.inteiro(QStringLiteral("icms_cst")), 2, 10, QLatin1Char('0'))
                                             : i.texto(QStringLiteral("icms_csosn"));
        addProduto(i.texto(QStringLiteral("codigo")), i.texto(QStringLiteral("descricao")), i.texto(QStringLiteral("unidade")),
                   i.decimal(QStringLiteral("quant")).arredondado(4), i.decimal(QStringLiteral("unitario")).arredondado(3), total,
                   cstCsosn, i.decimal(QStringLiteral("icms_perc")).arredondado(2));
    }
    totalDesconto = desconto;
    totalAcrescimo = acrescimo;
    for (p.primeiro(); !p.fim(); p.proximo()) {
        const int indice = p.inteiro(QStringLiteral("codigo_ecf"));
        const QString codigo = FVOZaECF->forma_pag_duas_casas ? QStringLiteral("%1").arg(indice, 2, 10, QLatin1Char('0'))
                                                              : QString::number(indice);
        addFormasPagto(p.decimal(QStringLiteral("valor")).arredondado(2), codigo, p.texto(QStringLiteral("descricao_forma")),
                       p.logico(QStringLiteral("b_tef")), p.inteiro(QStringLiteral("npagto")));
    }
}

bool GerarECF::addProduto(const QString& codigo, const QString& descricao, const QString& unidade,
                          const plat::Decimal& quantidade, const plat::Decimal& unitario, const plat::Decimal& total,
                          const QString& ICMS_CSTCSOSN, const plat::Decimal& ICMS_Perc)
{
    aProdutos.push_back({codigo, descricao, unidade, quantidade, unitario, total, ICMS_CSTCSOSN, ICMS_Perc});
    return true;
}

bool GerarECF::addFormasPagto(const plat::Decimal& valor, const QString& codigoECF, const QString& descricao,
                              bool usa_tef, int numero_pag)
{
    aPagto.push_back({valor, codigoECF, descricao, usa_tef, numero_pag});
    return true;
}

bool GerarECF::VerificaAliquotasCadastradas(QString& mensagem)
{
    mensagem.clear();
    for (const Produto& p : aProdutos) {
        if (!AliquotaSemTabela(p.ICMS_CSTCSOSN).isEmpty())
            continue;
        if (FVOZaECF->AchaICMSAliquota(p.ICMS_Perc, QLatin1Char(' ')))
            continue;
        if (!mensagem.isEmpty())
            mensagem += QStringLiteral("\r\n");
        mensagem += QStringLiteral("Aliquota %1 do produto %2 não encontrada no ECF!").arg(p.ICMS_Perc.paraTextoBrasil(2, false), p.descricao);
    }
    return mensagem.isEmpty();
}

bool GerarECF::VerificaFormasPagamentoCadastradas(QString& mensagem)
{
    mensagem.clear();
    for (const FormaPagto& p : aPagto) {
        if (FVOZaECF->AchaFPGIndice(p.codigoECF))
            continue;
        if (!mensagem.isEmpty())
            mensagem += QStringLiteral("\r\n");
        mensagem += QStringLiteral("Índice %1 da forma de pagamento %2 não encontrada no ECF!").arg(p.codigoECF, p.descricao);
    }
    return mensagem.isEmpty();
}

void GerarECF::VenderItem(const Produto& p)
{
    QString aliquota = AliquotaSemTabela(p.ICMS_CSTCSOSN);
    if (aliquota.isEmpty())
        aliquota = p.ICMS_Perc.paraTextoBrasil(2, false);
    // The item goes at the sale's own unit price; what the printer's rounding or truncation of
    // quantity × price still misses of the sale's item total rides on the same item as an amount,
    // so the receipt's subtotal is the sale's and its payments close it.
    const plat::Decimal impresso = FVOZaECF->CalculaTotalItem(p.unitario.arredondado(FVOZaECF->DecimaisPreco()),
                                                             p.quantidade.arredondado(FVOZaECF->DecimaisQtd()), 2);
    const plat::Decimal diferenca = p.total - impresso;
    const QString tipo = diferenca.sinal() > 0 ? QStringLiteral("A") : QStringLiteral("D");
    const plat::Decimal ajuste = diferenca.sinal() < 0 ? -diferenca : diferenca;
    FVOZaECF->VendeItem(p.codigo, p.descricao, aliquota, p.quantidade, p.unitario, ajuste, p.unidade, QStringLiteral("$"), tipo,
                        -1);
}

void GerarECF::PreencherRodape()
{
    TVOZaECFRodape* r = FVOZaECF->InfoRodapeCupom();
    r->CupomMania = emit_uf == QLatin1String("RJ");
    r->MinasLegal = emit_uf == QLatin1String("MG");
    r->ParaibaLegal = emit_uf == QLatin1String("PB");
    r->NotaLegalDF.Imprimir = emit_uf == QLatin1String("DF");
    if (r->NotaLegalDF.Imprimir) {
        r->NotaLegalDF.ProgramaDeCredito = true;
        r->NotaLegalDF.ValorICMS = plat::Decimal();
        r->NotaLegalDF.ValorISS = plat::Decimal();
    }
    r->Imposto.ValorAproximadoFederal = lr_TotalFederal;
    r->Imposto.ValorAproximadoEstadual = lr_TotalEstadual;
    r->Imposto.ValorAproximadoMunicipal = lr_TotalMunicipal;
    r->Imposto.Fonte = QStringLiteral("IBPT/FECOMERCIO (jKv3B0)");
    r->Imposto.ModoCompacto = true;
    r->NF.clear();
}

bool GerarECF::EmitirECF(int& codigoRetorno, QString& Mensagem)
{
    Q_UNUSED(codigoRetorno);
    Mensagem.clear();
    m_cupomFechado = m_cupomCancelado = m_aberturaTentada = false;
    m_cooMarcado = m_cooFechado = 0;
    try {
        FVOZaECF->TestaPodeAbrirCupom();
        QString falta;
        if (!VerificaAliquotasCadastradas(falta) || !VerificaFormasPagamentoCadastradas(falta)) {
            Mensagem = falta;
            return false;
        }

        // The mark goes before the receipt opens, with the COO the opening takes, so a receipt
        // whose write-back never happens is found again by the next attempt instead of printed twice.
        Marcar(FVOZaECF->NumSerie(), FVOZaECF->NumCupom().toInt() + 1);
        m_aberturaTentada = true;
        if (!dest_CNPJCPF.isEmpty()) {
            const QString endereco =
                logradouro.trimmed().isEmpty()
                    ? QString()
                    : QStringLiteral("%1 %2, %3, %4, %5").arg(logradouro, numero, bairro, municipio, estado).trimmed();
            FVOZaECF->AbreCupom(dest_CNPJCPF, dest_Nome, endereco, false);
        } else {
            FVOZaECF->AbreCupom(QString(), QString(), QString(), false);
        }
        // A printer that opens the receipt with its first item still shows the last COO here: the
        // mark keeps the COO the opening takes, never an older receipt's.
        const int cooAberto = FVOZaECF->NumCupom().toInt();
        if (cooAberto > m_cooMarcado)
            MarcarCOO(cooAberto);

        for (const Produto& p : aProdutos)
            VenderItem(p);

        plat::Decimal ajuste;
        if (totalDesconto.sinal() > 0)
            ajuste = -totalDesconto;
        else if (totalAcrescimo.sinal() > 0)
            ajuste = totalAcrescimo;
        FVOZaECF->SubtotalizaCupom(ajuste, Projeto.sInfoDevSistema2);
        PreencherRodape();

        bool houveTEF = false;
        int indiceTEF = 0;
        for (const FormaPagto& p : aPagto) {
            if (!p.usa_tef) {
                FVOZaECF->EfetuaPagamento(p.codigoECF, p.valor, QString(), false, 0);
                continue;
            }
            houveTEF = true;
            if (!FVOZaTef->Inicializado(FVOZaTef->tipo_tef))
                FVOZaTef->Inicializar(FVOZaTef->tipo_tef);
            cds_transacoes_tef.push_back({p.numero_pag, indiceTEF});
            if (!FVOZaTef->CRT(p.valor, p.codigoECF, FVOZaECF->NumCupom(), 0)) {
                FVOZaTef->CancelarTransacoesPendentes();
                throw plat::Erro(QStringLiteral("Operação TEF cancelada!"));
            }
            ++indiceTEF;
        }
        if (!houveTEF) {
            FVOZaECF->FechaCupom(Projeto.sInfoDevSistema1, 0);
        } else if (!m_cupomFechado) {
            // The cards did not finish the receipt: it is not issued, and the cards are undone.
            FVOZaTef->CancelarTransacoesPendentes();
            throw plat::Erro(kErroCupomTEFAberto);
        } else if (m_cupomCancelado) {
            // A voucher that did not print made the TEF undo its cards and cancel the closed
            // receipt: the sale has no receipt, and is not recorded as printed.
            FVOZaTef->CancelarTransacoesPendentes();
            throw plat::Erro(kErroCupomTEFCancelado);
        }
        // The receipt's COO as read at its closing (linked vouchers printed after it take COOs of
        // their own), else the one it took when it opened.
        numero_cupom = m_cooFechado > 0 ? m_cooFechado : m_cooMarcado;
        return true;
    } catch (const std::exception& e) {
        TVOZaECFEstado estadoECF = estDesconhecido;
        try {
            estadoECF = FVOZaECF->Estado();
        } catch (const std::exception&) {
        }
        Mensagem = QStringLiteral("Erro : ") + QString::fromUtf8(e.what()) + QStringLiteral("\r\n") + QStringLiteral("Status do ECF: ") +
                   TextoEstadoECF(estadoECF);
        DesfazerCupom(estadoECF);
        return false;
    }
}

void GerarECF::DesfazerCupom(TVOZaECFEstado estadoECF)
{
    QString erro;
    if (estadoECF == estVenda || estadoECF == estPagamento) {
        // The mark goes first: a mark left on a cancelled receipt would later pass for a closed
        // one. A mark that cannot be cleared keeps the receipt open for the next attempt, which
        // cancels it and clears the mark.
        if (m_cooMarcado > 0 && !LimparMarca(id_venda, id_empresa, erro))
            return;
        try {
            FVOZaECF->CancelaCupom(0);
        } catch (const std::exception&) {
        }
        return;
    }
    if (m_cooMarcado <= 0 || (m_cupomFechado && !m_cupomCancelado))
        return;
    // No receipt of this sale exists when it was cancelled, when none was opened, or when the
    // printer's COO never reached the one the opening would take. Otherwise (a closing whose reply
    // was lost) the mark stays for the next attempt to settle.
    bool semCupom = m_cupomCancelado || !m_aberturaTentada;
    if (!semCupom) {
        try {
            semCupom = FVOZaECF->NumCupom().toInt() < m_cooMarcado;
        } catch (const std::exception&) {
        }
    }
    if (semCupom && !LimparMarca(id_venda, id_empresa, erro))
        throw plat::Erro(erro);
}

int GerarECF::LerCOO()
{
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        try {
            const int coo = FVOZaECF->NumCupom().toInt();
            if (coo > 0)
                return coo;
        } catch (const std::exception&) {
        }
    }
    return 0;
}

void GerarECF::Marcar(const QString& serie, int coo)
{
    plat::Consulta q(&conexao());
    q.definirSQL(QStringLiteral("update venda set ecf_terminal_pendente = :terminal, ecf_numero_serie = :serie,"
                                " ecf_coo_pendente = :coo where ven_001 = :venda and emp_001 = :empresa"));
    q.parametro(QStringLiteral("terminal"), NomeTerminal());
    q.parametro(QStringLiteral("serie"), serie);
    q.parametro(QStringLiteral("coo"), coo);
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("empresa"), id_empresa);
    if (q.executar() != 1)
        throw plat::Erro(QStringLiteral("Venda %1 não encontrada para emissão do cupom fiscal.").arg(id_venda));
    m_cooMarcado = coo;
}

void GerarECF::MarcarCOO(int coo)
{
    plat::Consulta q(&conexao());
    q.definirSQL(QStringLiteral("update venda set ecf_coo_pendente = :coo where ven_001 = :venda and emp_001 = :empresa"));
    q.parametro(QStringLiteral("coo"), coo);
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("empresa"), id_empresa);
    q.executar();
    m_cooMarcado = coo;
}

bool GerarECF::LimparMarca(int venda, int empresa, QString& erro)
{
    return DuasVezes(
        [&] {
            plat::Consulta q(&conexao());
            q.definirSQL(QStringLiteral("update venda set ecf_coo_pendente = null, ecf_terminal_pendente = null,"
                                        " ecf_numero_serie = null where ven_001 = :venda and emp_001 = :empresa"));
            q.parametro(QStringLiteral("venda"), venda);
            q.parametro(QStringLiteral("empresa"), empresa);
            q.executar();
            if (venda == id_venda && empresa == id_empresa)
                m_cooMarcado = 0;
        },
        erro);
}

bool GerarECF::GravarRetorno(int venda, int empresa, int coo, QString& erro)
{
    return DuasVezes(
        [&] {
            plat::Transacao t(&conexao());
            plat::Consulta q(&conexao());
            q.definirSQL(QStringLiteral("update venda set numero_cupom = :coo, tipofiscal = 'ECF', ven_038 = :coo_texto,"
                                        " ven_037 = localtimestamp, ecf_coo_pendente = null, ecf_terminal_pendente = null"
                                        " where ven_001 = :venda and emp_001 = :empresa"));
            q.parametro(QStringLiteral("coo"), coo);
            q.parametro(QStringLiteral("coo_texto"), QString::number(coo));
            q.parametro(QStringLiteral("venda"), venda);
            q.parametro(QStringLiteral("empresa"), empresa);
            q.executar();
            t.confirmar();
        },
        erro);
}

GerarECF::Resolucao GerarECF::SituacaoVenda()
{
    plat::Consulta q(&conexao());
    q.definirSQL(QStringLiteral("select coalesce(numero_cupom, 0) as coo, coalesce(tipofiscal, '') as tipo,"
                                " ecf_coo_pendente, coalesce(ecf_terminal_pendente, '') as terminal"
                                " from venda where ven_001 = :venda and emp_001 = :empresa"));
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("empresa"), id_empresa);
    q.abrir();
    if (q.vazia())
        return Resolucao::Livre;
    if (q.texto(QStringLiteral("tipo")) == QLatin1String("ECF") && q.inteiro(QStringLiteral("coo")) != 0) {
        numero_cupom = q.inteiro(QStringLiteral("coo"));
        return Resolucao::Emitida;
    }
    // Another terminal's mark: only its printer can tell whether that receipt exists.
    if (!q.nulo(QStringLiteral("ecf_coo_pendente"))) {
        mensagem = QStringLiteral("O cupom fiscal COO %2 desta venda ficou pendente no terminal %1, e só esse terminal tem a "
                                  "impressora fiscal que o emitiu. Conclua o fechamento no terminal %1.")
                       .arg(q.texto(QStringLiteral("terminal")))
                       .arg(q.inteiro(QStringLiteral("ecf_coo_pendente")));
        return Resolucao::Recusada;
    }
    return Resolucao::Livre;
}

GerarECF::Resolucao GerarECF::ResolverMarcas()
{
    std::vector<Marca> marcas;
    {
        plat::Consulta q(&conexao());
        q.definirSQL(QStringLiteral("select ven_001, emp_001, ecf_coo_pendente, ecf_numero_serie from venda"
                                    " where ecf_terminal_pendente = :terminal and ecf_coo_pendente is not null"
                                    " order by case when ven_001 = :venda and emp_001 = :empresa then 0 else 1 end,"
                                    " ecf_coo_pendente"));
        q.parametro(QStringLiteral("terminal"), NomeTerminal());
        q.parametro(QStringLiteral("venda"), id_venda);
        q.parametro(QStringLiteral("empresa"), id_empresa);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo())
            marcas.push_back({q.inteiro(QStringLiteral("ven_001")), q.inteiro(QStringLiteral("emp_001")),
                              q.inteiro(QStringLiteral("ecf_coo_pendente")), q.texto(QStringLiteral("ecf_numero_serie"))});
    }
    for (const Marca& m : marcas) {
        const bool propria = m.venda == id_venda && m.empresa == id_empresa;
        // Another sale's mark is settled under that sale's lock; one being issued right now by
        // another session is left to it.
        std::unique_ptr<TTravaSessao> trava;
        if (!propria) {
            trava = std::make_unique<TTravaSessao>(conexao(), TipoTrava::EmissaoECF, ChaveVenda(m.empresa, m.venda));
            if (!trava->tomar(std::chrono::milliseconds(0))) {
                mensagem = kOutroTerminal;
                return Resolucao::Recusada;
            }
        }
        const Resolucao r = ResolverMarca(m, propria);
        if (r != Resolucao::Livre)
            return r;
    }
    return Resolucao::Livre;
}

GerarECF::Resolucao GerarECF::ResolverMarca(const Marca& m, bool propria)
{
    // Only the printer that took the mark can tell what became of its receipt.
    if (m.serie.trimmed() != FVOZaECF->NumSerie().trimmed()) {
        mensagem = kOutraImpressora;
        return Resolucao::Recusada;
    }
    QString erro;
    const TVOZaECFEstado estadoECF = FVOZaECF->Estado();
    if (estadoECF == estVenda || estadoECF == estPagamento) {
        // The receipt never closed: it goes, and the sale is issued anew.
        if (!LimparMarca(m.venda, m.empresa, erro))
            throw plat::Erro(erro);
        FVOZaECF->CancelaCupom(0);
        return Resolucao::Livre;
    }
    if (FVOZaECF->NumCupom().toInt() < m.coo) {
        // The opening never took its COO: there is no receipt.
        if (!LimparMarca(m.venda, m.empresa, erro))
            throw plat::Erro(erro);
        return Resolucao::Livre;
    }
    // The printer is past the marked COO with no receipt open: that receipt was closed, and the
    // sale takes the marked COO (a document printed since has one of its own).
    if (!GravarRetorno(m.venda, m.empresa, m.coo, erro)) {
        if (!propria)
            throw plat::Erro(erro);
        mensagem = AvisoNaoGravado(m.coo, erro);
    }
    if (!propria)
        return Resolucao::Livre;
    numero_cupom = m.coo;
    return Resolucao::Emitida;
}

bool GerarECF::Emitir(int venda, int empresa)
{
    QElapsedTimer relogio;
    relogio.start();
    TTemposECF& tempos = TemposECF();
    tempos = TTemposECF();
    id_venda = venda;
    id_empresa = empresa;
    numero_cupom = 0;
    mensagem.clear();
    aProdutos.clear();
    aPagto.clear();
    cds_transacoes_tef.clear();
    TTravaSessao trava(conexao(), TipoTrava::EmissaoECF, ChaveVenda(empresa, venda));
    if (!trava.tomar(esperaTrava)) {
        mensagem = kOutroTerminal;
        return false;
    }
    // This terminal's marks first; then the sale as its row stands (issued before, the closing's next
    // confirmation finishes the rest and nothing is printed).
    for (const auto passo : {&GerarECF::ResolverMarcas, &GerarECF::SituacaoVenda}) {
        const Resolucao r = (this->*passo)();
        if (r != Resolucao::Livre)
            return r == Resolucao::Emitida;
    }
    {
        plat::Consulta c(&conexao()), i(&conexao()), p(&conexao());
        CarregarDadosVenda(c, i, p);
        if (c.vazia()) {
            mensagem = QStringLiteral("Venda %1 não encontrada ou sem fechamento para emissão do cupom fiscal.").arg(id_venda);
            return false;
        }
        PrepararVenda(c, i, p);
    }
    tempos.carga = relogio.nsecsElapsed() / 1e6;
    relogio.restart();
    int codigoRetorno = 0;
    const bool emitido = EmitirECF(codigoRetorno, mensagem);
    tempos.impressora = relogio.nsecsElapsed() / 1e6;
    if (!emitido)
        return false;
    relogio.restart();
    // The receipt exists from here on: a write-back that fails leaves the mark, which the next
    // attempt settles without printing, and the caller is told.
    QString erro;
    if (!GravarRetorno(id_venda, id_empresa, numero_cupom, erro))
        mensagem = AvisoNaoGravado(numero_cupom, erro);
    tempos.gravacao = relogio.nsecsElapsed() / 1e6;
    return true;
}

bool GerarECF::ImpressoraDaVenda(const QString& serie, const plat::Decimal& total)
{
    // Printers that pad their serial number to the field's width give it with trailing blanks; the
    // sale keeps it trimmed.
    if (!serie.isEmpty())
        return serie.trimmed() == FVOZaECF->NumSerie().trimmed();
    // A receipt issued before the serial was kept: only a printer whose last document is a fiscal
    // receipt of the sale's total may be taken for the one that issued it.
    try {
        return FVOZaECF->TipoUltimoDocumento() == docCF && FVOZaECF->Subtotal() == total;
    } catch (const std::exception&) {
        return false;
    }
}

bool GerarECF::Cancelar(int venda, int empresa)
{
    id_venda = venda;
    id_empresa = empresa;
    mensagem.clear();
    TTravaSessao trava(conexao(), TipoTrava::EmissaoECF, ChaveVenda(empresa, venda));
    if (!trava.tomar(esperaTrava)) {
        mensagem = kOutroTerminal;
        return false;
    }
    if (ResolverMarcas() == Resolucao::Recusada)
        return false;

    plat::Consulta q(&conexao());
    q.definirSQL(QStringLiteral("select coalesce(numero_cupom, 0) as coo, coalesce(ecf_numero_serie, '') as serie,"
                                " coalesce(ven_009, 0) as total from venda where ven_001 = :venda and emp_001 = :empresa"));
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("empresa"), id_empresa);
    q.abrir();
    const int cooVenda = q.vazia() ? 0 : q.inteiro(QStringLiteral("coo"));
    int cooECF = 0;
    if (cooVenda != 0) {
        try {
            cooECF = FVOZaECF->NumCupom().toInt();
        } catch (const std::exception&) {
        }
    }
    // COO counters are per printer: the sale's receipt is this printer's last document only when
    // the printer is the one that issued it.
    if (cooVenda == 0 || cooVenda != cooECF ||
        !ImpressoraDaVenda(q.texto(QStringLiteral("serie")).trimmed(), q.decimal(QStringLiteral("total")))) {
        mensagem = QStringLiteral("Não é possível cancelar pois o ECF permite apenas o cancelamento do último cupom emitido, porém, "
                                  "esta venda não foi o último movimento no ECF.");
        return false;
    }
    FVOZaECF->CancelaCupom(0);
    QString erro;
    const bool gravado = DuasVezes(
        [&] {
            plat::Consulta u(&conexao());
            u.definirSQL(QStringLiteral("update venda set ven_034 = :coo where ven_001 = :venda and emp_001 = :empresa"));
            u.parametro(QStringLiteral("coo"), QString::number(cooVenda));
            u.parametro(QStringLiteral("venda"), id_venda);
            u.parametro(QStringLiteral("empresa"), id_empresa);
            u.executar();
        },
        erro);
    if (!gravado)
        throw plat::Erro(QStringLiteral("Cupom fiscal COO %1 cancelado, mas não gravado na venda: ").arg(cooVenda) + erro);
    return true;
}
