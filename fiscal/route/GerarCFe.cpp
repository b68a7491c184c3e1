/*
 * Issues, cancels and looks up the CF-e of a sale, and keeps the sale's record in step with the
 * device. An issue takes the sale's lock, reads the sale, fills an AutorizarCFe builder and
 * settles any session left pending by an earlier attempt. It then sends the command if still
 * needed, writes the result back in one transaction and prints. The session number is put on the
 * sale before the command goes out and removed once the outcome is known, so an interrupted
 * attempt can be resolved by asking the device. iVen_001, iEmp_001, codigoRet and mensagem are
 * shared by the steps and set anew by each public call.
 */
#include "GerarCFe.h"

#include "AutorizarCFe.h"
#include "CancelarCFe.h"
#include "ConfigSAT.h"
#include "ConsultarCFe.h"
#include "GravacaoImpostos.h"
#include "SessoesRecentes.h"

#include <RegrasValores.h>
#include <TiposTrava.h>
#include <Utilitarios.h>

#include <VOZaSAT.h>
#include <VOZaSATDinamico.h>
#include <vovCFe.h>
#include <vovCFeCanc.h>
#include <vovConversao.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <PontoPausa.h>
#include <Relogio.h>
#include <Sql.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

using plat::Decimal;

namespace {

const Decimal kCem(100);

// The SAT cancels its last sale only, and only within this many seconds of its issue.
constexpr qint64 kPrazoCancelamentoSAT = 30 * 60;

Decimal R2(const Decimal& d)
{
    return ArredondarValor(2, d);
}

// rate % of value, exact until the one rounding of the caller.
Decimal Percentual(const Decimal& aliquota, const Decimal& valor)
{
    return (aliquota * valor).dividido(kCem, 12);
}

// Null and 0 both become "00" and 5 becomes "05". CalcularICMS compares codes as text, so the
// padding decides which branch a code takes.
QString Codigo(const plat::Consulta& q, const QString& campo, int digitos)
{
    const int n = q.nulo(campo) ? 0 : q.inteiro(campo);
    return QStringLiteral("%1").arg(n, digitos, 10, QLatin1Char('0'));
}

QString Brasil(const Decimal& d)
{
    return R2(d).paraTextoBrasil(2, false);
}

Decimal CalcularICMS(const QString& cst, const Decimal& aliquota, const Decimal& valorProd, const Decimal& reducao)
{
    if (cst != QLatin1String("00") && cst != QLatin1String("20") && cst != QLatin1String("90") && cst != QLatin1String("101"))
        return Decimal();
    Decimal base = valorProd;
    if (cst == QLatin1String("20") || cst == QLatin1String("90"))
        base = (base * (kCem - reducao)).dividido(kCem, 12);
    Decimal valor = Percentual(aliquota, base);
    const Decimal centavo = Decimal::deTexto(u"0.01");
    if (valor > Decimal() && valor < centavo)
        valor = centavo;
    return R2(valor);
}

// PIS and COFINS: the product's value is the base; the code plays no part.
void CalcularPISCOFINS(const Decimal& aliquota, const Decimal& valorProd, Decimal& base, Decimal& valor)
{
    base = valorProd;
    valor = R2(Percentual(aliquota, base));
}

// The unit value as the document holds it (a binary fraction), back to the cents it stood for.
Decimal UnitarioDoDocumento(double v)
{
    // A unit of 3.30 may come back as 3.29999999999999982; writing it with six decimals gives
    // "3.300000", which then compares equal to the builder's decimal in Confere.
    return Decimal::deTexto(QString::number(v, 'f', 6)).arredondado(4, Decimal::Arredondamento::MeioParaCima);
}

// A device session looked up.
struct RespostaSessao {
    int sessao = 0;
    // The initial -1 with number 0 matches no session asked for, so an answer that was not read
    // counts neither as a success nor as a refusal.
    int numero = 0, codigo = -1;
    QString texto, chave, serie, xml, tipo_fiscal;

    // The number is checked as well as the code, because a success reported under another session
    // says nothing of the one asked.
    bool deu(int esperado) const { return codigo == esperado && numero == sessao; }
    // The device asked has nothing of that session's command: it refused it (its answer kept under the
    // session), or never had it.
    bool nada() const { return recusada() || desconhecida(); }
    // True for any non-zero code under the session asked, which includes success codes such as
    // 6000. Callers must therefore test deu before nada or recusada, or an issued CF-e would be
    // taken for a refusal.
    bool recusada() const { return codigo != 0 && numero == sessao; }
    // "No such session", under the look-up's own session: the device never had it, or no longer keeps it.
    bool desconhecida() const { return codigo == 11003 && numero != sessao; }
};

// Asks in environment "P", the same that the sale's own query gives. The serial is trimmed because
// it is compared with the stored one to tell which device answered.
RespostaSessao ConsultarSessao(int sessao)
{
    RespostaSessao r;
    r.sessao = sessao;
    ConsultarCFe q;
    q.addGeral(QStringLiteral("P"), sessao);
    q.transmitir(r.numero, r.codigo, r.texto, r.chave, r.serie, r.xml);
    r.serie = r.serie.trimmed();
    r.tipo_fiscal = q.tipo_fiscal;
    return r;
}

// A statement of the write-back: put in the batch when there is one, run at once otherwise.
void ExecutarOuJuntar(std::unique_ptr<plat::Consulta> q, std::vector<std::unique_ptr<plat::Consulta>>* lote)
{
    // The batch takes ownership of the statement and keeps it alive until GravarRetorno sends the
    // whole set; without a batch the statement is destroyed on leaving.
    if (lote)
        lote->push_back(std::move(q));
    else
        q->executar();
}

}  // namespace

Decimal ArredondarValor(int casas, const Decimal& valor)
{
    return valor.arredondado(casas, Decimal::Arredondamento::MeioParaCima);
}

// One instance for the process, reset at the start of each EmitirSobTrava, so it describes the
// latest run; a run that stops early leaves its later stages at their initial values.
TTemposCFe& TemposCFe()
{
    static TTemposCFe t;
    return t;
}

// The sale as read under the lock. Everything sent to the device and written back comes from this
// one copy, and the order of itens and pagamentos is the order in the document.
struct GerarCFe::Venda {
    QString Ambiente;
    int NumCaixa = 1;
    QString CpfCnpjCliente, Cliente, CpfCnpjLoja, InscEst, InscMun;
    int Regime = 0;
    QString logradouro, numero, complemento, bairro, municipio, estado;
    Decimal Descto, Acresc, total_venda;
    int ENC_001 = 0;
    struct Item {
        QString codigo, descricao, NCM, CFOP, Unidade, ICMS_Origem, ICMS_CST, ICMS_CSOSN, PIS_CST, COFINS_CST, codigo_anp;
        int nItem = 0;
        Decimal Quant, Unitario, Total, ICMS_Perc, PIS_Perc, COFINS_Perc, RedBc, RedBcSt, ALIQMUNICIPAL, ALIQESTADUAL, ALIQFEDERAL;
        // The reductions as the column gave them, kept beside the Decimals so that the write-back
        // stores the original value and not the one converted for arithmetic.
        QVariant RedBcGravar, RedBcStGravar;
    };
    QList<Item> itens;
    struct Pagamento {
        int formaPagto = 0;
        Decimal Valor;
        int admCartao = 999;
        int nPagto = 0;
    };
    QList<Pagamento> pagamentos;
    struct Parcela {
        QString documento;
        QDate vencimento;
        Decimal valor;
    };
    QList<Parcela> parcelas;
};

// The outcome to be written on the sale, filled either by the device's answer to a new command or
// by ResolverSessao from a document already issued. GravarRetorno does not need to know which.
struct GerarCFe::Emissao {
    int sessao = 0;
    QString serie, chave, xml, tipo_fiscal;
    int nCFe = 0;
    QDateTime emissao;
};

// A CF-e the program holds for the sale's pending session.
struct GerarCFe::Visto {
    QString chave, xml, serie, tipo_fiscal;
    // Its cancellation's session, sent with no answer read yet; 0 for none.
    int sessaoCancelamento = 0;
    // Read from the device now, not in the database yet.
    bool novo = false;
};

// A sessao of 0 means nothing is pending. visto comes from the database when the CF-e was stored
// there, or is filled by ResolverSessao with what the device returns.
struct GerarCFe::Pendente {
    int sessao = 0;
    // The device the session's command went to; empty when not known (an older release's mark).
    QString serie;
    std::optional<Visto> visto;
};

GerarCFe::GerarCFe(plat::Conexao* conexao) : m_conexao(plat::Conexao::ouPrincipal(conexao)) {}

GerarCFe::~GerarCFe() = default;

struct GerarCFe::Leitura {
    explicit Leitura(plat::Conexao* conexao) : s(conexao), c(conexao), i(conexao), p(conexao), r(conexao) {}
    // The pending session, the sale, its lines, its payments and its instalments.
    plat::Consulta s, c, i, p, r;
};

// Sets texts and parameters without running anything, so that LerSobTrava can send the five
// queries together with the lock attempt.
void GerarCFe::DefinirLeitura(Leitura& l)
{
    auto parametros = [&](plat::Consulta& q) {
        q.parametro(QStringLiteral("VENDA"), iVen_001);
        q.parametro(QStringLiteral("EMPRESA"), iEmp_001);
    };
    plat::Consulta& c = l.c;
    // The inner join with ENCERRAVENDA makes an unclosed sale come back empty, which LerVenda
    // turns into an error. The customer is optional, and the document number and name given on the
    // sale itself come before those of the customer's record.
    c.definirSQL(QStringLiteral(R"(SELECT 'P' AS Ambiente, 1 AS NumCaixa, coalesce(EV.VEN_CPFCONSUM, c.cli_004) AS CpfCnpjCliente,
       coalesce(v.nome_cliente, c.cli_002) AS Cliente, EM.EMP_004 AS CpfCnpjLoja, EM.EMP_005 AS InscEst,
       EM.EMP_006 AS InscMun, COALESCE(EM.CRT_CODIGO, 0) AS Regime, c.cep_004 AS logradouro, c.cli_008 AS numero,
       c.cli_009 AS complemento, c.cep_003 AS bairro, c.cidade_desc AS municipio, c.uf AS estado,
       EV.ENC_007 AS Descto, EV.ENC_006 AS Acresc, EV.ENC_001, V.ven_009 AS total_venda
  FROM VENDA V
  JOIN ENCERRAVENDA EV ON (EV.VEN_001 = V.VEN_001) AND (EV.EMP_001 = V.EMP_001)
  JOIN EMPRESAS EM ON (EM.EMP_001 = V.EMP_001)
  left join clientes c on v.cli_001=c.cli_001 and v.emp_001=c.emp_001
 WHERE V.VEN_001 = :VENDA
   AND V.EMP_001 = :EMPRESA)"));
    parametros(c);
    plat::Consulta& i = l.i;
    // The three approximate tax rates come from the IBPT row for the product's NCM, else from the
    // company's default, else 0; LIMIT 1 keeps a repeated NCM from failing the subquery. A line
    // with no stored total uses quantity times unit. The ordering by ITE_001 matters: Confere and
    // AtualizarDadosVendaCFe match the document's lines with these by position.
    i.definirSQL(QStringLiteral(R"(SELECT M.MAT_001 AS codigo, I.ITE_001 AS nItem, null AS EAN, M.MAT_003 AS descricao, M.NCM,
       M.CFOP_CONSUMIDOR AS CFOP, U.UNI_003 AS Unidade, I.ITE_002 AS Quant, I.ITE_003 AS Unitario,
       coalesce(I.ITE_005, I.ITE_002 * I.ITE_003) AS Total, 'A' AS ArrendTrunc,
       0.00 AS Descto, 0.00 AS Acresc, '' AS InfAdic, M.ORM_CODIGO AS ICMS_Origem, M.CST_CONSUMIDOR AS ICMS_CST,
       M.CSO_CODIGO AS ICMS_CSOSN, M.ICMS AS ICMS_Perc, M.PIS_CODIGO_SAIDA AS PIS_CST, M.PIS AS PIS_Perc,
       0 AS PISST_Perc, M.COF_CODIGO_SAIDA AS COFINS_CST, M.COFINS AS COFINS_Perc, 0 AS COFINSST_Perc, 0 AS Modalidade,
       M.REDBASECALCICMS AS RedBc, M.REDBASECALCST AS RedBcSt, M.codigo_anp,
       coalesce(( SELECT T.ALIQMUNICIPAL FROM IBPT T WHERE T.NCM = M.NCM LIMIT 1),E.ALIQMUNICIPALPADRAO ,0) AS ALIQMUNICIPAL,
       coalesce(( SELECT T.ALIQESTADUAL FROM IBPT T WHERE T.NCM = M.NCM LIMIT 1),E.ALIQESTADUALPADRAO ,0) AS ALIQESTADUAL,
       coalesce(( SELECT T.ALIQFEDNACIONAL FROM IBPT T WHERE T.NCM = M.NCM LIMIT 1),E.ALIQFEDNACIONALPADRAO ,0) AS ALIQFEDERAL
  FROM VENDAITEM I
  JOIN EMPRESAS E ON E.EMP_001=I.EMP_001
  JOIN MATERIAIS M ON (M.MAT_001 = I.MAT_001) AND (M.EMP_001 = I.EMP_001)
  JOIN UNIDADES U ON (U.UNI_001 = M.UNI_001) AND (U.EMP_001 = M.EMP_001)
 WHERE I.VEN_001 = :VENDA
   AND I.SIT_001 NOT IN (0,1,2,3)
   AND I.EMP_001 = :EMPRESA
 ORDER BY I.ITE_001)"));
    parametros(i);
    plat::Consulta& p = l.p;
    // troco_dinheiro is added back to the amount: a payment kept as 42.00 with 8.00 of change is
    // sent as 50.00. The ordering by ITE_001 gives payments the same fixed positions that lines
    // have.
    p.definirSQL(QStringLiteral(R"(SELECT F.SFI_CODIGO AS formaPagto, (P.ITE_003 + coalesce(P.troco_dinheiro ,0.00)) AS Valor,
       999 AS admCartao, P.ITE_001 AS nPagto
  FROM ENCERRAVENDA EV
  JOIN ENCERRAVENDAITEM P ON (P.ENC_001 = EV.ENC_001) AND (P.EMP_001 = EV.EMP_001)
  JOIN FORMAPGTO F ON (F.EMP_001 = P.EMP_001) AND (F.FOR_001 = P.id_formapgto)
 WHERE EV.VEN_001 = :VENDA
   AND EV.EMP_001 = :EMPRESA
 ORDER BY P.ITE_001)"));
    parametros(p);
    plat::Consulta& r = l.r;
    r.definirSQL(QStringLiteral(" select documento, data_vencimento, valor from creceber  where id_empresa=:EMPRESA and "
                                "id_venda =:VENDA   order by data_vencimento, id_creceber"));
    parametros(r);
    DefinirPendente(l.s);
    // Each kept prepared on the session for the next sale.
    for (plat::Consulta* q : {&l.s, &c, &i, &p, &r})
        q->reutilizarPlano();
}

// Expects the queries of the Leitura already opened, and reads them without going back to the
// database.
void GerarCFe::LerVenda(Leitura& l, Venda& v)
{
    plat::Consulta& c = l.c;
    plat::Consulta& i = l.i;
    plat::Consulta& p = l.p;
    plat::Consulta& r = l.r;
    if (c.vazia())
        throw plat::Erro(QStringLiteral("Venda %1 não encontrada ou sem fechamento para emissão do CF-e.").arg(iVen_001));
    v.Ambiente = c.texto(QStringLiteral("ambiente"));
    v.NumCaixa = c.inteiro(QStringLiteral("numcaixa"));
    v.CpfCnpjCliente = c.texto(QStringLiteral("cpfcnpjcliente"));
    v.Cliente = c.texto(QStringLiteral("cliente"));
    v.CpfCnpjLoja = c.texto(QStringLiteral("cpfcnpjloja"));
    v.InscEst = c.texto(QStringLiteral("inscest"));
    v.InscMun = c.texto(QStringLiteral("inscmun"));
    v.Regime = c.inteiro(QStringLiteral("regime"));
    v.logradouro = c.texto(QStringLiteral("logradouro"));
    v.numero = c.texto(QStringLiteral("numero"));
    v.complemento = c.texto(QStringLiteral("complemento"));
    v.bairro = c.texto(QStringLiteral("bairro"));
    v.municipio = c.texto(QStringLiteral("municipio"));
    v.estado = c.texto(QStringLiteral("estado"));
    v.Descto = c.decimal(QStringLiteral("descto"));
    v.Acresc = c.decimal(QStringLiteral("acresc"));
    v.ENC_001 = c.inteiro(QStringLiteral("enc_001"));
    v.total_venda = c.decimal(QStringLiteral("total_venda"));

    for (i.primeiro(); !i.fim(); i.proximo()) {
        Venda::Item it;
        it.codigo = i.texto(QStringLiteral("codigo"));
        it.nItem = i.inteiro(QStringLiteral("nitem"));
        it.descricao = i.texto(QStringLiteral("descricao"));
        it.NCM = i.texto(QStringLiteral("ncm"));
        it.CFOP = i.texto(QStringLiteral("cfop"));
        it.Unidade = i.texto(QStringLiteral("unidade"));
        it.Quant = i.decimal(QStringLiteral("quant"));
        it.Unitario = i.decimal(QStringLiteral("unitario"));
        it.Total = i.decimal(QStringLiteral("total"));
        // A null origin stays an empty text, so it can be told from origin 0, which is a valid
        // code.
        it.ICMS_Origem = i.nulo(QStringLiteral("icms_origem")) ? QString() : QString::number(i.inteiro(QStringLiteral("icms_origem")));
        it.ICMS_CST = Codigo(i, QStringLiteral("icms_cst"), 2);
        it.ICMS_CSOSN = i.texto(QStringLiteral("icms_csosn"));
        it.ICMS_Perc = i.decimal(QStringLiteral("icms_perc"));
        it.PIS_CST = Codigo(i, QStringLiteral("pis_cst"), 2);
        it.PIS_Perc = i.decimal(QStringLiteral("pis_perc"));
        it.COFINS_CST = Codigo(i, QStringLiteral("cofins_cst"), 2);
        it.COFINS_Perc = i.decimal(QStringLiteral("cofins_perc"));
        it.RedBc = i.decimal(QStringLiteral("redbc"));
        it.RedBcSt = i.decimal(QStringLiteral("redbcst"));
        it.RedBcGravar = i.valor(QStringLiteral("redbc"));
        it.RedBcStGravar = i.valor(QStringLiteral("redbcst"));
        it.codigo_anp = i.texto(QStringLiteral("codigo_anp"));
        it.ALIQMUNICIPAL = i.decimal(QStringLiteral("aliqmunicipal"));
        it.ALIQESTADUAL = i.decimal(QStringLiteral("aliqestadual"));
        it.ALIQFEDERAL = i.decimal(QStringLiteral("aliqfederal"));
        v.itens.append(it);
    }

    for (p.primeiro(); !p.fim(); p.proximo())
        v.pagamentos.append({p.inteiro(QStringLiteral("formapagto")), p.decimal(QStringLiteral("valor")),
                             p.inteiro(QStringLiteral("admcartao")), p.inteiro(QStringLiteral("npagto"))});

    for (r.primeiro(); !r.fim(); r.proximo())
        v.parcelas.append({r.texto(QStringLiteral("documento")), r.data(QStringLiteral("data_vencimento")),
                           r.decimal(QStringLiteral("valor"))});
}

// Fills the builder from the sale without touching the device or the database. It also runs when a
// pending CF-e is being checked, since Confere compares the device's document with the builder's
// products and payments.
void GerarCFe::Preparar(AutorizarCFe& b, const Venda& v)
{
    b.addDestinatario(v.CpfCnpjCliente, v.Cliente);
    b.addEmitente(v.CpfCnpjLoja, v.InscEst, v.InscMun, v.Regime);
    b.addLocalEntrega(v.logradouro, v.numero, v.complemento, v.bairro, v.municipio, v.estado);

    Decimal D = v.Descto, A = v.Acresc;
    const Decimal T = v.total_venda;
    Decimal estadual, municipal, federal, total;
    for (const Venda::Item& it : v.itens) {
        // The line's total, its add-ons in and its discount off, is the item's value, as on the NFC-e:
        // the unit to the cent, and the cents the quantity does not multiply out to as the item's own
        // charge or discount. The CF-e's total is then the sale's, and its change the change given.
        const valores::TItemFiscal fiscal = valores::ItemFiscal(it.Quant, it.Total);
        // The taxes are computed on this value. For 3 units totalling 10.00, a unit of 3.33
        // multiplies out to 9.99 and the missing 0.01 must come in as outros for the item to be
        // worth 10.00.
        const Decimal valor = fiscal.bruto + fiscal.outros - fiscal.desconto;
        // Each share is rounded on its own line before it is added up, so the federal, state and
        // municipal figures add up to the printed total. On 10.00, rates of 18 and 13.45 give 1.80
        // and 1.345, rounded to 1.35, together 3.15.
        const Decimal E = R2(Percentual(it.ALIQESTADUAL, valor));
        const Decimal M = R2(Percentual(it.ALIQMUNICIPAL, valor));
        const Decimal F = R2(Percentual(it.ALIQFEDERAL, valor));
        estadual += E;
        municipal += M;
        federal += F;
        const Decimal estimativa = R2(E + M + F);
        total += estimativa;

        TProdutoCFe p;
        p.codigo = it.codigo;
        p.descricao = it.descricao;
        p.NCM = it.NCM;
        p.CFOP = it.CFOP;
        p.unidade = it.Unidade;
        p.quantidade = it.Quant;
        p.unitario = fiscal.unitario;
        p.arredTrunc = QStringLiteral("A");
        p.descto = fiscal.desconto;
        p.outros = fiscal.outros;
        p.vTrib12741 = estimativa;
        p.ICMS_Origem = it.ICMS_Origem;
        // Regime 3 sends the CST, and any other value, including the 0 read for a null, sends the
        // CSOSN. CalcularICMS receives the same chosen code, so the tax follows what the document
        // declares.
        p.ICMS_CSTCSOSN = v.Regime == 3 ? it.ICMS_CST : it.ICMS_CSOSN;
        // The rate is cut to two decimals before it is used, so the rate and the value in the
        // document agree with each other.
        p.ICMS_Perc = R2(it.ICMS_Perc);
        p.ICMS_Valor = CalcularICMS(p.ICMS_CSTCSOSN, p.ICMS_Perc, valor, R2(it.RedBc));
        p.PIS_CST = it.PIS_CST;
        p.PIS_Perc = R2(it.PIS_Perc);
        CalcularPISCOFINS(p.PIS_Perc, valor, p.PIS_vBC, p.PIS_Valor);
        p.COFINS_CST = it.COFINS_CST;
        p.COFINS_Perc = R2(it.COFINS_Perc);
        CalcularPISCOFINS(p.COFINS_Perc, valor, p.COFINS_vBC, p.COFINS_Valor);
        p.codigo_anp = it.codigo_anp;
        b.addProduto(p);
    }

    // When both are present only the difference is sent, so the document has a discount or a
    // surcharge but not both. A discount of 5.00 with a surcharge of 3.00 leaves a discount of
    // 2.00 and no surcharge; equal amounts cancel out to zero.
    Decimal desconto = D, acrescimo = A;
    if (D > Decimal() && A > Decimal()) {
        if (A > D) {
            acrescimo = A - D;
            desconto = Decimal();
        } else {
            desconto = D - A;
            acrescimo = Decimal();
        }
    }
    b.addTotais(desconto, acrescimo, total, T);

    QString info;
    // The instalments are put ahead of the tax note as a small table: the number and due date are
    // aligned to 16 characters filled with dots, and each row ends with ";". A sale without
    // instalments gets the tax note alone.
    if (!v.parcelas.isEmpty()) {
        info = QStringLiteral("Documento    Vencimento    Valor;");
        for (const Venda::Parcela& p : v.parcelas)
            info += AlinharTexto(p.documento, QStringLiteral("E"), 16, QStringLiteral("."))
                    + AlinharTexto(p.vencimento.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("E"), 16,
                                   QStringLiteral("."))
                    + QStringLiteral("R$ ") + Brasil(p.valor) + QLatin1Char(';');
        info += QStringLiteral(" ;");
    }
    info += QStringLiteral("Tributos Incidentes Lei Federal 12.741/12 - Total R$ ") + Brasil(total)
            + QStringLiteral(" ;Federal R$ ") + Brasil(federal) + QStringLiteral(" ;Estadual R$ ") + Brasil(estadual)
            + QStringLiteral(" ;Municipal R$ ") + Brasil(municipal);
    b.addGeral(v.NumCaixa, v.Ambiente, info);

    for (const Venda::Pagamento& pg : v.pagamentos)
        b.addFormasPagto(pg.formaPagto, pg.Valor, pg.admCartao);
}

// Returns the number the device command must use. The mark is on the sale before that command, so
// if the program stops or the answer is lost, the next attempt finds the session and asks the
// device about it instead of issuing a second CF-e. Must run under the sale's lock.
int GerarCFe::MarcarSessao()
{
    // The program's session number drawn from the database's sequence and put on the sale as its
    // pending session by one statement, in one round trip, before the device gets the command.
    plat::Consulta q(m_conexao);
    // An empty serial is stored as null and read back as empty by DefinirPendente; ResolverSessao
    // then cannot tell which device was asked and leaves out its serial checks.
    q.definirSQL(QStringLiteral("update venda set cfe_sessao_pendente = nextval('seq_numero_sessao_sat'), "
                                "cfe_serie_pendente = nullif(:serie, '') where ven_001 = :v and emp_001 = :e "
                                "returning cfe_sessao_pendente as numero"));
    // The device's run has learnt its serial before the sale command draws its session.
    q.parametro(QStringLiteral("serie"), ConfigSAT().NumeroSerieSAT.left(9));
    q.parametro(QStringLiteral("v"), iVen_001);
    q.parametro(QStringLiteral("e"), iEmp_001);
    q.reutilizarPlano();
    q.abrir();
    // No row updated means no session was marked; the exception leaves the sorteio callback before
    // it records the command as sent.
    if (q.quantidade() != 1)
        throw plat::Erro(QStringLiteral("Venda %1 não encontrada para emissão do CF-e.").arg(iVen_001));
    return q.inteiro(QStringLiteral("numero"));
}

// Called without a batch when the device refused the sale, and with one when the CF-e is written
// back, so that the pending mark goes in the same transaction that stores the key. Both columns
// are emptied together, since the serial means nothing without its session.
void GerarCFe::LimparSessao(Lote* lote)
{
    auto q = std::make_unique<plat::Consulta>(m_conexao);
    q->definirSQL(QStringLiteral("update venda set cfe_sessao_pendente = null, cfe_serie_pendente = null "
                                 "where ven_001 = :v and emp_001 = :e"));
    q->parametro(QStringLiteral("v"), iVen_001);
    q->parametro(QStringLiteral("e"), iEmp_001);
    ExecutarOuJuntar(std::move(q), lote);
}

// The lateral join takes the latest stored CF-e of the pending session that has no cancellation
// key, so a cancelled document is not offered again. "on true" keeps the sale's row when there is
// none, and a null pending session matches nothing.
void GerarCFe::DefinirPendente(plat::Consulta& s)
{
    s.definirSQL(QStringLiteral(
        "select v.tipofiscal, v.ven_038, coalesce(v.cfe_sessao_pendente, 0) as sessao, "
        "coalesce(v.cfe_serie_pendente, '') as serie, c.chave as visto, c.xml, coalesce(c.serie, '') as serie_visto, "
        "coalesce(c.tipo_fiscal, '') as tipo_visto, coalesce(c.sessao_cancelamento, 0) as sessao_cancelamento "
        "from venda v left join lateral (select * from cfe_sessao_venda c where c.emp_001 = v.emp_001 "
        "  and c.ven_001 = v.ven_001 and c.sessao = v.cfe_sessao_pendente and c.chave_cancelamento is null "
        "  order by c.visto_em desc limit 1) c on true "
        "where v.ven_001 = :v and v.emp_001 = :e"));
    s.parametro(QStringLiteral("v"), iVen_001);
    s.parametro(QStringLiteral("e"), iEmp_001);
}

// In the usual case the lock and all reads take one round trip. Returns false when the lock could
// not be had within esperaTrava; an error in the first round trip is passed on after the lock's
// state is settled.
bool GerarCFe::LerSobTrava(TTravaSessao& trava, Leitura& l)
{
    DefinirLeitura(l);
    plat::Consulta t(m_conexao);
    trava.definirTentativa(t);
    // The try first: whatever follows it runs under the lock when it is got.
    try {
        plat::Consulta::abrirJuntas({&t, &l.s, &l.c, &l.i, &l.p, &l.r});
    } catch (...) {
        // Whether the failed round trip took the lock is asked, so that it is given back.
        try {
            trava.apurar();
        } catch (...) {
        }
        throw;
    }
    if (trava.aceitar(t))
        return true;
    // Another terminal holds it: what was read then is not used.
    if (!trava.tomar(esperaTrava))
        return false;
    // Read again because the terminal that held the lock may have issued the CF-e or changed the
    // pending session in the meantime.
    plat::Consulta::abrirJuntas({&l.s, &l.c, &l.i, &l.p, &l.r});
    return true;
}

// tipo and chave are set from the sale so the caller can stop at once if it already has its CF-e;
// when the sale does not exist they stay empty and the session is 0. A document found here is
// marked as not new, since it is already in the database.
GerarCFe::Pendente GerarCFe::LerPendente(const plat::Consulta& s, QString& tipo, QString& chave)
{
    Pendente p;
    if (s.vazia())
        return p;
    tipo = s.texto(QStringLiteral("tipofiscal")).trimmed().toUpper();
    chave = s.texto(QStringLiteral("ven_038")).trimmed();
    p.sessao = s.inteiro(QStringLiteral("sessao"));
    p.serie = s.texto(QStringLiteral("serie")).trimmed();
    if (p.sessao > 0 && !s.nulo(QStringLiteral("visto")))
        p.visto = Visto{s.texto(QStringLiteral("visto")).trimmed(), s.texto(QStringLiteral("xml")),
                        s.texto(QStringLiteral("serie_visto")).trimmed(), s.texto(QStringLiteral("tipo_visto")).trimmed(),
                        s.inteiro(QStringLiteral("sessao_cancelamento")), false};
    return p;
}

// Decides whether an issued document is this very sale: same number of lines and payments, same
// discount and surcharge on the subtotal, then each line and payment in order. The counts come
// first because the loops index the builder's lists by the document's positions. Lines that are
// equal but in another order count as different.
bool GerarCFe::Confere(const AutorizarCFe& b, const vovCFe::TCFe& cfe) const
{
    bool confere = cfe.Det.Count() == b.Produtos().size() && cfe.Pagto.Count() == b.Pagamentos().size()
                   && Decimal(cfe.Total.DescAcrEntr.vDescSubtot) == b.DescontoSubtotal()
                   && Decimal(cfe.Total.DescAcrEntr.vAcresSubtot) == b.AcrescimoSubtotal();
    for (int i = 0; confere && i < cfe.Det.Count(); ++i) {
        const vovCFe::TProd& prod = cfe.Det[i].Prod;
        const TProdutoCFe& p = b.Produtos()[i];
        confere = prod.cProd == p.codigo && Decimal(prod.qCom) == p.quantidade && UnitarioDoDocumento(prod.vUnCom) == p.unitario
                  && Decimal(prod.vDesc) == p.descto && Decimal(prod.vOutro) == p.outros;
    }
    for (int i = 0; confere && i < cfe.Pagto.Count(); ++i) {
        const vovCFe::TMPCollectionItem& mp = cfe.Pagto[i];
        const TPagamentoCFe& p = b.Pagamentos()[i];
        // The payment code 1 corresponds to mpDinheiro and the following codes to the enum values
        // after it, so formaPagto 3 is compared with mpDinheiro + 2.
        confere = static_cast<int>(mp.cMP) == static_cast<int>(mpDinheiro) + p.formaPagto - 1 && Decimal(mp.vMP) == p.valor;
    }
    return confere;
}

// A key already stored for the company is left as it is, so saving the same CF-e again after a
// failed attempt does no harm to its row or to a cancellation recorded on it. Empty serial and
// type are stored as null.
void GerarCFe::InserirVisto(int sessao, const Visto& visto, Lote* lote)
{
    auto q = std::make_unique<plat::Consulta>(m_conexao);
    q->definirSQL(QStringLiteral("insert into cfe_sessao_venda (emp_001, ven_001, sessao, chave, serie, tipo_fiscal, xml) "
                                 "values (:e, :v, :s, :chave, nullif(:serie, ''), nullif(:tipo, ''), :xml) "
                                 "on conflict (emp_001, chave) do nothing"));
    q->parametro(QStringLiteral("e"), iEmp_001);
    q->parametro(QStringLiteral("v"), iVen_001);
    q->parametro(QStringLiteral("s"), sessao);
    q->parametro(QStringLiteral("chave"), visto.chave);
    q->parametro(QStringLiteral("serie"), visto.serie.left(9));
    q->parametro(QStringLiteral("tipo"), visto.tipo_fiscal.left(3));
    q->parametro(QStringLiteral("xml"), visto.xml);
    ExecutarOuJuntar(std::move(q), lote);
}

// novo is cleared after the commit, so if the insert or the commit throws the document still
// counts as unsaved.
void GerarCFe::GuardarVisto(int sessao, Visto& visto)
{
    plat::Transacao t(m_conexao);
    InserirVisto(sessao, visto);
    t.confirmar();
    visto.novo = false;
}

// A session of 0 writes null and so removes the mark. The update must find exactly one row that is
// not yet cancelled, which is why ResolverSessao stores a new CF-e before it tries to cancel it.
void GerarCFe::MarcarCancelamento(const QString& chave, int sessao)
{
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("update cfe_sessao_venda set sessao_cancelamento = nullif(:s, 0) "
                                "where emp_001 = :e and chave = :chave and chave_cancelamento is null"));
    q.parametro(QStringLiteral("s"), sessao);
    q.parametro(QStringLiteral("e"), iEmp_001);
    q.parametro(QStringLiteral("chave"), chave);
    if (q.executar() != 1)
        throw plat::Erro(QStringLiteral("CF-e %1 não encontrado para o seu cancelamento.").arg(chave));
}

// The cancellation key and the release of the sale's pending session are committed together.
// Otherwise the sale could stay tied to a document that the next attempt no longer finds among the
// stored ones.
void GerarCFe::GravarCancelamento(const QString& chave, const QString& chaveCancelamento, int sessao)
{
    plat::Transacao t(m_conexao);
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("update cfe_sessao_venda set chave_cancelamento = :canc, sessao_cancelamento = :s "
                                "where emp_001 = :e and chave = :chave"));
    q.parametro(QStringLiteral("canc"), chaveCancelamento.left(44));
    q.parametro(QStringLiteral("s"), sessao);
    q.parametro(QStringLiteral("e"), iEmp_001);
    q.parametro(QStringLiteral("chave"), chave);
    q.executar();
    LimparSessao();
    t.confirmar();
}

// Settles what the pending session produced. Returns 1 when its CF-e is this sale's, with e filled
// for the write-back; 0 when the sale has no valid CF-e and a new one may be issued; -1 when it
// cannot be decided or must not go on, with the reason in mensagem and the session normally still
// on the sale. A CF-e that exists but does not match is handed to CancelarVisto.
int GerarCFe::ResolverSessao(AutorizarCFe& b, Pendente& p, Emissao& e, std::unique_ptr<CancelarCFe>& cancelado)
{
    const QString outroAparelho =
        QStringLiteral("O CF-e desta venda (sessão %1) foi pedido ao SAT %2, que não é o deste terminal: só ele diz se o "
                       "emitiu. Conclua o fechamento em um terminal com esse SAT.")
            .arg(p.sessao)
            .arg(p.serie);
    if (!p.visto) {
        // Read before the look-up draws a number of its own, which may push the session out.
        const bool recente = TSessoesRecentes().Recentes().contains(p.sessao);
        const RespostaSessao r = ConsultarSessao(p.sessao);
        codigoRet = r.codigo;
        mensagem = r.texto;
        // This test has to stay ahead of nada, which would also accept code 6000 under the asked
        // session. The serial is left empty here and taken from the document further down.
        if (r.deu(6000)) {
            p.visto = Visto{r.chave, r.xml, QString(), r.tipo_fiscal, 0, true};
        } else if (r.nada()) {
            // Another device's word about a session it never had says nothing of the sale.
            if (!p.serie.isEmpty() && r.serie != p.serie) {
                mensagem = outroAparelho;
                return -1;
            }
            // The device keeps the answers of its latest sessions only, no fewer than this terminal's
            // last numbers: of a session among those, "no such session" says the device never got it;
            // of an older one it may only have forgotten a CF-e it made, and the session stays.
            if (r.desconhecida() && !recente) {
                mensagem = QStringLiteral("O SAT não guarda mais a resposta da sessão %1, já antiga: ele pode ter emitido o CF-e "
                                          "desta venda. A sessão continua na venda, que não é fechada sem esse CF-e.")
                               .arg(p.sessao);
                return -1;
            }
            // The device refused that sale, or never got it: the sale is issued now.
            codigoRet = -1;
            mensagem.clear();
            // The old mark goes before returning 0, so the sale is free even when the caller only
            // wanted the session settled and issues nothing.
            LimparSessao();
            return 0;
        } else {
            // Neither a success nor a clear denial, as when no answer was read: the session stays
            // on the sale, to be asked again later.
            return -1;
        }
    }
    Visto& visto = *p.visto;
    try {
        QTemporaryDir pasta;
        if (!pasta.isValid())
            throw plat::Erro(QStringLiteral("Não foi possível criar a pasta temporária do CF-e: ") + pasta.errorString());
        // Loading the document into the builder's own component serves three later steps: the
        // comparison below, the write-back, which reuses the parsed document, and the printing.
        // The temporary folder is removed at the end of the block.
        b.VOZaSAT().CFe().LoadFromFile(GravarCFeTemporario(pasta.path(), visto.chave, visto.xml));
    } catch (const std::exception& erro) {
        mensagem = QString::fromUtf8(erro.what());
        return -1;
    }
    const vovCFe::TCFe& cfe = b.VOZaSAT().CFe();
    // A run that has issued nothing yet does not know the serial: the document names its device.
    const QString serieDocumento =
        cfe.ide.nserieSAT > 0 ? QStringLiteral("%1").arg(cfe.ide.nserieSAT, 9, 10, QLatin1Char('0')) : QString();
    if (visto.novo) {
        // Another device's session of the same number is another sale's CF-e.
        if (!p.serie.isEmpty() && !serieDocumento.isEmpty() && serieDocumento != p.serie) {
            mensagem = outroAparelho;
            return -1;
        }
        if (!serieDocumento.isEmpty())
            visto.serie = serieDocumento;
    }
    e.sessao = p.sessao;
    e.serie = visto.serie.isEmpty() ? serieDocumento : visto.serie;
    e.chave = visto.chave;
    e.xml = visto.xml;
    e.tipo_fiscal = visto.tipo_fiscal;
    e.nCFe = cfe.ide.nCFe;
    e.emissao = QDateTime(cfe.ide.dEmi(), cfe.ide.hEmi());
    // A match is reported with code 6000, as if issued now. The text is replaced for a stored
    // document only; for one just read from the device the device's own message is kept.
    if (Confere(b, cfe)) {
        codigoRet = 6000;
        if (!visto.novo)
            mensagem = QStringLiteral("O CF-e da sessão %1, emitido antes pelo SAT, é o desta venda.").arg(p.sessao);
        return 1;
    }
    // MarcarCancelamento updates the stored row, so the document has to be in the database before
    // a cancellation is attempted. Once stored, it can also be found if the device later forgets
    // the session.
    if (visto.novo)
        GuardarVisto(p.sessao, visto);
    return CancelarVisto(p, cfe, cancelado);
}

// Finds out how an earlier cancellation ended. Returns 1 when it was done, now recorded; 0 when
// the device did not do it, with the mark removed so it may be asked again; -1 when that is still
// unknown. Expects visto to hold a cancellation session above 0.
int GerarCFe::ResolverCancelamento(Pendente& p)
{
    Visto& visto = *p.visto;
    const int sessao = visto.sessaoCancelamento;
    const RespostaSessao r = ConsultarSessao(sessao);
    codigoRet = r.codigo;
    mensagem = r.texto;
    if (r.deu(7000)) {
        vovCFeCanc::TCFeCanc canc;
        canc.SetXMLString(r.xml.toUtf8());
        // The cancellation names the cancelled document with the "CFe" prefix, which the stored
        // key lacks. Without this check a session number reused for another sale would mark the
        // wrong CF-e as cancelled.
        if (canc.infCFe.chCanc != QStringLiteral("CFe") + visto.chave) {
            mensagem = QStringLiteral("A sessão %1 do SAT cancelou outro CF-e, não o %2.").arg(sessao).arg(visto.chave);
            return -1;
        }
        GravarCancelamento(visto.chave, r.chave, sessao);
        return 1;
    }
    if (r.nada()) {
        // Only the CF-e's own device could have cancelled it.
        if (r.serie != visto.serie) {
            mensagem = QStringLiteral("O cancelamento do CF-e desta venda (sessão %1) foi pedido ao SAT %2, que não é o deste "
                                      "terminal. Conclua o fechamento em um terminal com esse SAT.")
                           .arg(sessao)
                           .arg(visto.serie);
            return -1;
        }
        MarcarCancelamento(visto.chave, 0);
        visto.sessaoCancelamento = 0;
        return 0;
    }
    return -1;
}

// Tries to undo a CF-e that was issued with other items or payments. Returns 0 when it is
// cancelled and the sale may be issued afresh, and -1 otherwise, in which case the message lists
// the total and payments the cashier must use to close the sale with that document.
int GerarCFe::CancelarVisto(Pendente& p, const vovCFe::TCFe& cfe, std::unique_ptr<CancelarCFe>& cancelado)
{
    Visto& visto = *p.visto;
    QStringList pagamentos;
    for (int i = 0; i < cfe.Pagto.Count(); ++i)
        pagamentos << CodigoMPToDescricao(cfe.Pagto[i].cMP) + QStringLiteral(" R$ ") + Brasil(cfe.Pagto[i].vMP);
    const auto parar = [&](const QString& motivo) {
        mensagem = QStringLiteral("CF-e da sessão %1 já emitido com outros itens ou pagamentos.").arg(p.sessao)
                   + (motivo.isEmpty() ? QString() : QLatin1Char(' ') + motivo)
                   + QStringLiteral(" Para fechar a venda, use os itens e pagamentos desse CF-e: total R$ %1; %2.")
                         .arg(Brasil(cfe.Total.vCFe), pagamentos.join(QStringLiteral(", ")));
        return -1;
    };
    // Only the session's own device made it for this sale, and only that device can cancel it.
    if (p.serie.isEmpty() || visto.serie != p.serie)
        return parar(QString());
    // Before the run's first sale authorisation the terminal's serial is empty; the comparison is
    // then left out and the cancellation command itself gets the device's answer.
    const QString desteTerminal = ConfigSAT().NumeroSerieSAT.trimmed();
    if (!desteTerminal.isEmpty() && desteTerminal != visto.serie)
        return parar(QStringLiteral("Só o SAT %1, que o emitiu, pode cancelá-lo.").arg(visto.serie));
    // An earlier cancellation must be settled before another is sent. Done (1) becomes 0 for the
    // caller, unknown (-1) stops, and not done (0) goes on to a new attempt.
    if (visto.sessaoCancelamento > 0) {
        const int r = ResolverCancelamento(p);
        if (r != 0)
            return r > 0 ? 0 : -1;
    }
    const QDateTime emissao(cfe.ide.dEmi(), cfe.ide.hEmi());
    // More than 1800 seconds stops here: a CF-e of 14:00:00 can still be tried at 14:30:00 but not
    // at 14:30:01. The clock compared is plat::Agora, against the emission time in the document.
    if (emissao.secsTo(plat::Agora()) > kPrazoCancelamentoSAT)
        return parar(QStringLiteral("O prazo do SAT para cancelá-lo (30 minutos) já passou."));
    auto c = std::make_unique<CancelarCFe>();
    c->addGeral(cfe.ide.numeroCaixa, QStringLiteral("P"), cfe.Emit.CNPJ, emissao, visto.chave, cfe.Dest.CNPJCPF);
    // Receives the cancellation's session number and stores it in the database first, then in
    // memory, so that an answer that gets lost can be looked up by ResolverCancelamento. If the
    // update throws, the copy in memory still says that none was marked.
    c->observador = [this, &visto](int sessao) {
        MarcarCancelamento(visto.chave, sessao);
        visto.sessaoCancelamento = sessao;
    };
    int sessao = 0, codigo = -1;
    QString texto, chave, serie;
    if (!c->transmitir(sessao, codigo, texto, chave, serie)) {
        codigoRet = codigo;
        // Refused by the device, nothing was cancelled; an answer lost is looked up by the next attempt.
        if (visto.sessaoCancelamento > 0 && sessao == visto.sessaoCancelamento && codigo != 0) {
            MarcarCancelamento(visto.chave, 0);
            visto.sessaoCancelamento = 0;
        }
        return parar(QStringLiteral("O SAT não o cancelou: ") + texto);
    }
    // Cancelled on the device: its receipt is due whatever the write below does (a write that fails
    // leaves the cancellation's session, which the next attempt looks up).
    cancelado = std::move(c);
    GravarCancelamento(visto.chave, chave, sessao);
    return 0;
}

// One statement serves both outcomes: an empty argument leaves its columns out, so their present
// values are kept. An issue passes the authorisation key with number and date; a cancellation
// passes the cancellation key alone and its 0 and empty date are not used. VEN_033 is replaced in
// both cases, so it holds the session of the latest operation.
void GerarCFe::AtualizarSituacaoCFe(const QString& chaveAut, const QString& chaveCanc, const QString& serie, int sessao,
                                    int nCFe, const QDateTime& emissao, Lote* lote)
{
    QString sql = QStringLiteral("UPDATE VENDA SET VEN_033 = :SESSAO");
    if (!serie.isEmpty())
        sql += QStringLiteral(", VEN_036 = :SERIE");
    if (!chaveAut.isEmpty())
        sql += QStringLiteral(", VEN_038 = :CHAVE, VEN_037 = :EMISSAO, numero_cupom = :NUMERO");
    if (!chaveCanc.isEmpty())
        sql += QStringLiteral(", VEN_034 = :CANCELAMENTO");
    sql += QStringLiteral(" WHERE VEN_001 = :VENDA AND EMP_001 = :EMP");
    auto q = std::make_unique<plat::Consulta>(m_conexao);
    q->definirSQL(sql);
    q->parametro(QStringLiteral("SESSAO"), sessao);
    // The parameters are bound under the same tests that added their placeholders above; the two
    // groups must be changed together.
    if (!serie.isEmpty())
        q->parametro(QStringLiteral("SERIE"), serie);
    if (!chaveAut.isEmpty()) {
        q->parametro(QStringLiteral("CHAVE"), chaveAut);
        q->parametro(QStringLiteral("EMISSAO"), emissao);
        q->parametro(QStringLiteral("NUMERO"), nCFe);
    }
    if (!chaveCanc.isEmpty())
        q->parametro(QStringLiteral("CANCELAMENTO"), chaveCanc);
    q->parametro(QStringLiteral("VENDA"), iVen_001);
    q->parametro(QStringLiteral("EMP"), iEmp_001);
    ExecutarOuJuntar(std::move(q), lote);
}

// Copies to the sale what the document declares, not what the builder intended, so the stored
// taxes are the issued ones. lido may be null; it is used only if its original bytes equal the XML
// given, otherwise the XML is parsed here.
void GerarCFe::AtualizarDadosVendaCFe(const QString& xml, const Venda& v, const QString& tipo_fiscal, Lote* lote,
                                      const vovCFe::TCFe* lido)
{
    // The document the issue read from these very bytes is not read a second time.
    const QByteArray bytes = xml.toUtf8();
    vovCFe::TCFe proprio;
    if (!lido || lido->XMLOriginal() != bytes) {
        proprio.SetXMLString(bytes);
        lido = &proprio;
    }
    const vovCFe::TCFe& cfe = *lido;
    // Under the normal regime the CST is written and the CSOSN is null; under the others it is the
    // reverse.
    const bool normal = cfe.Emit.cRegTrib == RTRegimeNormal;
    auto executar = [&](const QString& sql, const QList<QPair<QString, QVariant>>& valores) {
        auto q = std::make_unique<plat::Consulta>(m_conexao);
        q->definirSQL(sql);
        for (const auto& [nome, valor] : valores)
            q->parametro(nome, valor);
        q->parametro(QStringLiteral("EMP"), iEmp_001);
        ExecutarOuJuntar(std::move(q), lote);
    };
    const QVariant venda = iVen_001;
    executar(QStringLiteral("UPDATE VENDA SET PDV_CODIGO = :PDV, CRT_CODIGO = :CRT, TIPOFISCAL = :TIPO WHERE VEN_001 = :VENDA "
                            "AND EMP_001 = :EMP"),
             {{QStringLiteral("PDV"), v.NumCaixa},
              {QStringLiteral("CRT"), static_cast<int>(cfe.Emit.cRegTrib)},
              {QStringLiteral("TIPO"), tipo_fiscal},
              {QStringLiteral("VENDA"), venda}});
    executar(QStringLiteral("UPDATE ENCERRAVENDA SET VEN_SATSTATUS = 23 WHERE VEN_001 = :VENDA AND EMP_001 = :EMP"),
             {{QStringLiteral("VENDA"), venda}});
    // Amounts travel as text, so they are not passed through a binary fraction. A PIS rate of
    // 0.0165 in the document is stored as 1.65.
    auto dinheiro = [](const Decimal& d) { return QVariant(d.paraTexto()); };
    // The CF-e holds the PIS and COFINS rates as fractions; the sale keeps percentages.
    auto percentual = [&](const Decimal& fracao) { return dinheiro(fracao * Decimal(100)); };
    // Every line's taxes in one statement, and every payment's form in another.
    TImpostosLinhas linhas;
    // Document line k is taken to be the sale's line k, which holds because both follow ITE_001.
    // The loop ends at the shorter list, and nItem, not the position, identifies the row to
    // update.
    for (int k = 0; k < cfe.Det.Count() && k < v.itens.size(); ++k) {
        const vovCFe::TImposto& imp = cfe.Det[k].Imposto;
        const Venda::Item& it = v.itens[k];
        linhas.Acrescentar({it.nItem, OrigemMercadoriaToStr(imp.ICMS.orig).toInt(),
                            normal ? QVariant(CSTIcmsToStr(imp.ICMS.CST).toInt()) : QVariant(),
                            normal ? QVariant() : QVariant(CSOSNIcmsToStr(imp.ICMS.CSOSN).toInt()), dinheiro(imp.ICMS.pICMS),
                            dinheiro(imp.ICMS.vICMS), CstPisToStr(imp.PIS.CST).toInt(), percentual(imp.PIS.pPIS),
                            dinheiro(imp.PIS.vPIS), CstCofinsToStr(imp.COFINS.CST).toInt(), percentual(imp.COFINS.pCOFINS),
                            dinheiro(imp.COFINS.vCOFINS), cfe.Det[k].Prod.CFOP, it.RedBcGravar, it.RedBcStGravar});
    }
    if (!linhas.Vazia())
        ExecutarOuJuntar(linhas.Atualizacao(m_conexao, venda, iEmp_001), lote);
    TFormasPagamento formas;
    for (int k = 0; k < cfe.Pagto.Count() && k < v.pagamentos.size(); ++k)
        formas.Acrescentar(v.pagamentos[k].formaPagto, v.pagamentos[k].nPagto);
    if (!formas.Vazia())
        ExecutarOuJuntar(formas.Atualizacao(m_conexao, v.ENC_001, iEmp_001), lote);
}

// Writes the whole outcome or none of it: the document's row if it is new, the key on the sale,
// the taxes and payment forms, and the end of the pending session. visto is given only when the
// CF-e came from an earlier session; a CF-e issued in this run needs no row of its own, as the
// sale's key holds it.
void GerarCFe::GravarRetorno(const Venda& v, const Emissao& e, Visto* visto, TTravaSessao* trava,
                             const vovCFe::TCFe* lido)
{
    // The BEGIN and every statement (one per line and per payment among them) in one round trip.
    plat::Transacao t(m_conexao, plat::Transacao::AdiarInicio);
    Lote lote;
    if (visto && visto->novo)
        InserirVisto(e.sessao, *visto, &lote);
    AtualizarSituacaoCFe(e.chave, QString(), e.serie, e.sessao, e.nCFe, e.emissao, &lote);
    AtualizarDadosVendaCFe(e.xml, v, e.tipo_fiscal, &lote, lido);
    LimparSessao(&lote);
    QList<plat::Consulta*> juntas;
    for (const auto& q : lote) {
        q->reutilizarPlano();
        juntas << q.get();
    }
    plat::Consulta::abrirJuntas(juntas);
    plat::PontoPausa("fiscal.retorno");
    // With a lock, the commit and its release are done together, so another terminal gets in only
    // after the sale shows its CF-e.
    if (trava)
        trava->confirmarSoltando(t);
    else
        t.confirmar();
    // Reached only when the commit succeeded; after an exception the flag still tells
    // EmitirSobTrava to save the document separately.
    if (visto)
        visto->novo = false;
}

// Both 0 and -1 count as not authorised; codigoRet and mensagem tell the caller more.
bool GerarCFe::Autorizar(int Ven_001, int Emp_001)
{
    return Emitir(Ven_001, Emp_001, true) == 1;
}

// Settles a pending session without issuing anything: 1 when the sale has its CF-e, 0 when it has
// none and nothing is pending, -1 when that could not be established. It may still cancel a CF-e
// that does not match the sale.
int GerarCFe::ResolverPendente(int Ven_001, int Emp_001)
{
    return Emitir(Ven_001, Emp_001, false);
}

// Wraps EmitirSobTrava so that the lock, a local of that function, is already gone when the
// message below waits for the cashier. The notice is given on a normal return and on an exception
// alike, and the exception then goes on to the caller.
int GerarCFe::Emitir(int Ven_001, int Emp_001, bool emitir)
{
    codigoRet = -1;
    mensagem.clear();
    iVen_001 = Ven_001;
    iEmp_001 = Emp_001;
    // A CF-e cancelled on the way has its receipt printed, and the cashier told, once the sale is let
    // go, whatever became of the rest.
    std::unique_ptr<CancelarCFe> cancelado;
    const auto avisarCancelamento = [&] {
        if (!cancelado)
            return;
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Um CF-e emitido antes pelo SAT para esta venda, com outros itens ou "
                                             "pagamentos, foi cancelado."),
                              plat::Icone::Informacao);
        // A receipt that fails to print is reported and changes nothing in the result, because the
        // cancellation has already taken place on the device.
        try {
            cancelado->Imprimir();
        } catch (const std::exception& erro) {
            plat::MostrarMensagem(QStringLiteral("Atenção"),
                                  QStringLiteral("CF-e cancelado; falha na impressão: ") + QString::fromUtf8(erro.what()),
                                  plat::Icone::Aviso);
        }
        cancelado.reset();
    };
    int r = -1;
    try {
        r = EmitirSobTrava(emitir, cancelado);
    } catch (...) {
        avisarCancelamento();
        throw;
    }
    avisarCancelamento();
    return r;
}

// Runs the stages in a fixed order: lock and read, build, settle the pending session, send, write
// back, print. Returns 1, 0 or -1 as ResolverPendente does. Each early return leaves the lock to
// its destructor, and cancelado is handed out even when a later stage fails.
int GerarCFe::EmitirSobTrava(bool emitir, std::unique_ptr<CancelarCFe>& cancelado)
{
    TTemposCFe& tempos = TemposCFe();
    tempos = TTemposCFe();
    QElapsedTimer relogio;
    relogio.start();
    const qint64 dispositivoAntes = TempoNaBibliotecaSATNs();

    // The key joins company and sale, so terminals working on different sales do not wait for each
    // other.
    TTravaSessao trava(*m_conexao, TipoTrava::EmissaoCFe, plat::ChaveTrava(QStringLiteral("venda:%1").arg(iEmp_001), iVen_001));
    Leitura leitura(m_conexao);
    if (!LerSobTrava(trava, leitura)) {
        mensagem = QStringLiteral("Outro terminal está emitindo o CF-e desta venda.");
        return -1;
    }

    QString tipo, chave;
    Pendente pendente = LerPendente(leitura.s, tipo, chave);
    // A sale that already has a key is a success and is not printed again. This makes a repeated
    // call for the same sale harmless.
    if ((tipo == QLatin1String("SAT") || tipo == QLatin1String("MFE")) && !chave.isEmpty()) {
        codigoRet = 0;
        mensagem = QStringLiteral("CF-e já emitido para esta venda: ") + chave;
        return 1;
    }
    if (!emitir && pendente.sessao == 0) {
        codigoRet = 0;
        return 0;
    }

    // Created once the sale is known to need it: a printer that cannot start never fails a sale that
    // has its CF-e already.
    AutorizarCFe b;
    Venda v;
    LerVenda(leitura, v);
    tempos.carga = relogio.nsecsElapsed() / 1e6;
    relogio.restart();
    // The builder is filled before the pending session is looked at, because ResolverSessao
    // compares the earlier document with it.
    Preparar(b, v);
    b.gerarJson();
    pedido = b.Json();
    tempos.montagem = relogio.nsecsElapsed() / 1e6;
    relogio.restart();

    Emissao e;
    int situacao = 0;
    if (pendente.sessao > 0) {
        situacao = ResolverSessao(b, pendente, e, cancelado);
        if (situacao < 0)
            return -1;
    }
    // The pending session turned out to have no valid CF-e, and the caller did not ask for a new
    // one.
    if (situacao == 0 && !emitir) {
        codigoRet = 0;
        return 0;
    }
    Visto emitido;
    // Points into pendente, so that clearing novo in GravarRetorno is seen here as well. It is
    // null for a CF-e issued in this run.
    Visto* visto = situacao == 1 && pendente.visto ? &*pendente.visto : nullptr;
    if (situacao == 0) {
        bool enviado = false;
        // Supplies the builder's session number. enviado becomes true only after MarcarSessao has
        // put the number on the sale, so it tells the failures below whether a session may have
        // reached the device.
        b.sorteio = [this, &enviado] {
            const int sessao = MarcarSessao();
            enviado = true;
            return sessao;
        };
        bool autorizado = false;
        try {
            autorizado = b.transmitir(e.sessao, codigoRet, mensagem, e.chave, e.serie, e.nCFe, e.emissao, e.xml, e.tipo_fiscal);
        } catch (const std::exception& erro) {
            // With no session marked, nothing is pending and the error goes to the caller as it
            // is. Once marked, it becomes a -1 and the next attempt begins by asking the device
            // about that session.
            if (!enviado)
                throw;
            // The device may hold a CF-e this sale could not take: its session stays on the sale.
            mensagem = QString::fromUtf8(erro.what());
            return -1;
        }
        if (!autorizado) {
            // A non-zero code is taken as the device's refusal, so the session can be dropped.
            // With code 0 the outcome is unknown, and the session is kept to be looked up.
            if (enviado && codigoRet != 0)
                LimparSessao();
            return -1;
        }
        // Only when its write-back fails: the sale's key holds the CF-e otherwise.
        emitido = Visto{e.chave, e.xml, e.serie, e.tipo_fiscal, 0, true};
    }
    tempos.troca = relogio.nsecsElapsed() / 1e6;
    // The library's time counter accumulates over the run, so the value at the start is
    // subtracted; dividing nanoseconds by 1e6 gives milliseconds.
    tempos.dispositivo = double(TempoNaBibliotecaSATNs() - dispositivoAntes) / 1e6;
    relogio.restart();

    try {
        // The document passed is the one held by the builder's component, which spares a second
        // parsing when its bytes equal e.xml.
        GravarRetorno(v, e, visto, &trava, &b.VOZaSAT().CFe());
    } catch (const std::exception& erro) {
        mensagem = QStringLiteral("CF-e emitido, mas não gravado na venda: ") + QString::fromUtf8(erro.what());
        // Kept apart, the CF-e still settles the session when the device no longer knows it.
        Visto& guardar = visto ? *visto : emitido;
        if (guardar.novo) {
            try {
                GuardarVisto(e.sessao, guardar);
            } catch (const std::exception&) {
                // The database is out of reach: the device's answer and the filed document remain.
            }
        }
        // The failed transaction also left the session on the sale, so the next attempt goes
        // through ResolverSessao and adopts this CF-e instead of issuing another.
        return -1;
    }
    trava.soltar();
    tempos.gravacao = relogio.nsecsElapsed() / 1e6;
    relogio.restart();

    // Printing comes last, after the lock is let go: the sale is already complete, so a printer
    // failure is shown but the result is still 1.
    try {
        b.Imprimir();
    } catch (const std::exception& erro) {
        mensagem = QStringLiteral("CF-e emitido; falha na impressão: ") + QString::fromUtf8(erro.what());
        plat::MostrarMensagem(QStringLiteral("Atenção"), mensagem, plat::Icone::Aviso);
    }
    tempos.impressao = relogio.nsecsElapsed() / 1e6;
    return 1;
}

// Cancels the CF-e recorded on the sale, as identified by its key and emission. The device is
// asked first and the database follows, so false means that the command did not succeed and the
// sale was left untouched, with the reason in codigoRet and mensagem.
bool GerarCFe::Cancelar(int Ven_001, int Emp_001)
{
    codigoRet = -1;
    mensagem.clear();
    iVen_001 = Ven_001;
    iEmp_001 = Emp_001;
    CancelarCFe b;
    plat::Consulta c(m_conexao);
    c.definirSQL(QStringLiteral(R"(SELECT 'P' AS Ambiente, V.VEN_033 AS Sessao, V.VEN_034 AS Chave, 1 AS numCaixa,
       E.EMP_004 AS EmitCNPJ, V.VEN_037 AS DataHoraEmissao, V.VEN_038 AS ChaveAut, EV.VEN_CPFCONSUM AS DestCNPJCPF
  FROM VENDA V
  LEFT JOIN CLIENTES C ON (C.EMP_001 = V.EMP_001) AND (C.CLI_001 = V.CLI_001)
  JOIN ENCERRAVENDA EV ON (EV.VEN_001 = V.VEN_001) AND (EV.EMP_001 = V.EMP_001)
  JOIN EMPRESAS E ON (E.EMP_001 = V.EMP_001)
 WHERE V.VEN_001 = :VENDA
   AND V.EMP_001 = :EMPRESA)"));
    c.parametro(QStringLiteral("VENDA"), Ven_001);
    c.parametro(QStringLiteral("EMPRESA"), Emp_001);
    c.abrir();
    if (c.vazia())
        throw plat::Erro(QStringLiteral("Venda %1 não encontrada ou sem fechamento para cancelamento do CF-e.").arg(Ven_001));
    b.addGeral(c.inteiro(QStringLiteral("numcaixa")), c.texto(QStringLiteral("ambiente")), c.texto(QStringLiteral("emitcnpj")),
               c.dataHora(QStringLiteral("datahoraemissao")), c.texto(QStringLiteral("chaveaut")),
               c.texto(QStringLiteral("destcnpjcpf")));
    int sessao = 0;
    QString chave, serie;
    if (!b.transmitir(sessao, codigoRet, mensagem, chave, serie))
        return false;
    // The device has already cancelled, and a failed update cannot take that back. It is shown to
    // the operator, and the receipt is still printed and true returned.
    try {
        AtualizarSituacaoCFe(QString(), chave, serie, sessao, 0, QDateTime());
    } catch (const std::exception& erro) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("AtualizarSituacaoCFe erro => ") + QString::fromUtf8(erro.what()), plat::Icone::Aviso);
    }
    try {
        b.Imprimir();
    } catch (const std::exception& erro) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("CF-e cancelado; falha na impressão: ") + QString::fromUtf8(erro.what()),
                              plat::Icone::Aviso);
    }
    return true;
}

// Asks the device about the session in VEN_033, which after a cancellation is the cancellation's
// and not the sale's. A sale that is not found is asked as session 0. The answer is shown to the
// operator, so true means that the query was made and not that the CF-e is good.
bool GerarCFe::Consultar(int Ven_001, int Emp_001)
{
    codigoRet = -1;
    mensagem.clear();
    iVen_001 = Ven_001;
    iEmp_001 = Emp_001;
    plat::Consulta c(m_conexao);
    c.definirSQL(QStringLiteral("SELECT 'P' AS Ambiente, V.VEN_033 AS Sessao FROM VENDA V WHERE V.VEN_001 = :VENDA AND "
                                "V.EMP_001 = :EMPRESA"));
    c.parametro(QStringLiteral("VENDA"), Ven_001);
    c.parametro(QStringLiteral("EMPRESA"), Emp_001);
    c.abrir();
    ConsultarCFe q;
    q.addGeral(c.vazia() ? QStringLiteral("P") : c.texto(QStringLiteral("ambiente")),
               c.vazia() ? 0 : c.inteiro(QStringLiteral("sessao")));
    int sessao = 0;
    QString chave, serie, xml;
    q.transmitir(sessao, codigoRet, mensagem, chave, serie, xml);
    plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("%1\r%2").arg(codigoRet).arg(mensagem),
                          plat::Icone::Informacao);
    return true;
}
