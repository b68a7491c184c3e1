/*
 * Takes a closed sale through its NFC-e: the sale is read from the database, turned into a
 * document, transmitted, written back and printed, and the note can later be cancelled, reprinted
 * or, when made offline, sent. Issuing runs under a lock of the whole company, because its
 * terminals share the number counter and the pending keys. Keys left by earlier attempts are
 * settled first; then a number is drawn and the new key is marked on the sale before the document
 * goes out. That mark stays until the note's fate is known, which keeps a retry from issuing a
 * second note. Cancelling and offline sending read the sale again under the same lock; printing
 * and the voiding of numbers take none.
 */
#include "GerarNFCe.h"

#include "AutorizarNFCe.h"
#include "CancelarNFCe.h"
#include "GravacaoImpostos.h"
#include "ImprimirNFCe.h"
#include "InutilizarNFCe.h"
#include "NFCe.h"
#include "TransmitirContingenciaNFCe.h"

#include <Projeto.h>
#include <RegrasNotaSaida.h>
#include <RotinasBanco.h>
#include <TiposTrava.h>
#include <Utilitarios.h>

#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <VOZaNFeWebServices.h>
#include <vovAuxiliar.h>
#include <vovNFe.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <PontoPausa.h>
#include <Sql.h>

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>

#include <memory>
#include <vector>

using plat::Decimal;

namespace {

// Rounds to the cent. Tax rates pass through it too before they are used, so an amount is computed
// from the same two-decimal rate that the document carries.
Decimal round2(const Decimal& d)
{
    return d.arredondado(2);
}

const Decimal kCem(100);

// The authority's status codes for a denied note. A denial uses up the number, unlike a rejection,
// so the callers record it with GravarDenegada instead of only clearing the pending key.
bool denegada(int cStat)
{
    return cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303;
}

// A code kept as an integer, as text ("" for none); with `digitos` padded with zeros.
QString codigo(const plat::Consulta& q, const QString& campo, int digitos = 0)
{
    // Tested before the value is read, so that a product with no code is told apart from one whose
    // code is 0, which with two digits comes out as "00".
    if (q.nulo(campo))
        return QString();
    const int n = q.inteiro(campo);
    return digitos > 0 ? QStringLiteral("%1").arg(n, digitos, 10, QLatin1Char('0')) : QString::number(n);
}

// The month the document of a key was issued in (its yyMM digits).
QDateTime mesDaChave(const QString& chave)
{
    // Takes the characters at positions 2 to 5, counted from 0: a key beginning 352407 gives 1
    // July 2024. The key holds no day, so the first of the month stands in for it.
    return QDateTime(QDate(2000 + chave.mid(2, 2).toInt(), chave.mid(4, 2).toInt(), 1), QTime(0, 0));
}

// Reads the nine digits from position 25: 000001234 gives 1234. Nine digits fit an int, and a key
// too short to reach them gives 0, which never raises the number drawn in SortearNumero.
int numeroDaChave(const QString& chave)
{
    return chave.mid(25, 9).toInt();
}

// The three digits just before the number, read as an integer so that 001 equals the series 1 kept
// in the company's row.
int serieDaChave(const QString& chave)
{
    return chave.mid(22, 3).toInt();
}

// Position 34 holds the emission type, where 9 is the NFC-e's offline contingency. The length is
// tested first, which keeps at(34) inside the text; a malformed key therefore counts as not
// offline.
bool chaveOffline(const QString& chave)
{
    return chave.size() == 44 && chave.at(34) == QLatin1Char('9');
}

// This terminal's name as a pending key records it.
QString esteTerminal()
{
    // The same cut to 100 characters applies when the name is stored and when it is compared, so a
    // longer computer name still matches its own mark.
    return NomeComputador().left(100);
}

// Gives empty text when the file cannot be opened, so the caller tests the text and needs no
// separate error path.
QString lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// What the write-back needs of a line and the document does not carry. GravarRetorno pairs these
// with the document's items by position, so a list of them must keep the order of kSqlItens.
struct ItemGravacao {
    int nItem = 0;
    QVariant RedBc, RedBcSt;
};

// The payment's form code and its row in the closing, paired by position with the document's
// payments in the same way.
struct PagamentoGravacao {
    int formaPagto = 0;
    int nPagto = 0;
};

// Used to build the document and again by GravarRetorno when the sale is not in memory, so the
// order by ite_001 must stay: rows and document items are matched by position. The unit price is
// derived from the line's total, 7.50 for 3 units giving 2.500. Each estimated tax rate comes from
// the product's NCM, else from the company's default, else is 0.
const char* const kSqlItens = R"(select m.mat_001 as codigo, i.ite_001 as nitem, m.gtin as ean, m.mat_003 as descricao, m.ncm, m.cest,
       m.cfop_consumidor as cfop, u.uni_003 as unidade, i.ite_002 as quant, round(i.ite_005 / i.ite_002, 3) as unitario,
       m.orm_codigo as icms_origem, m.cst_consumidor as icms_cst, m.cso_codigo as icms_csosn, m.icms as icms_perc,
       m.pis_codigo_saida as pis_cst, m.pis as pis_perc, m.cof_codigo_saida as cofins_cst, m.cofins as cofins_perc,
       m.redbasecalcicms as redbc, m.redbasecalcst as redbcst,
       coalesce((select b.aliqmunicipal from ibpt b where b.ncm = m.ncm limit 1), e.aliqmunicipalpadrao, 0) as aliqmunicipal,
       coalesce((select b.aliqestadual from ibpt b where b.ncm = m.ncm limit 1), e.aliqestadualpadrao, 0) as aliqestadual,
       coalesce((select b.aliqfednacional from ibpt b where b.ncm = m.ncm limit 1), e.aliqfednacionalpadrao, 0) as aliqfederal
  from vendaitem i
  join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001
  left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001
  join empresas e on e.emp_001 = i.emp_001
 where i.ven_001 = :VENDA and i.emp_001 = :EMPRESA and i.sit_001 not in (0, 1, 2, 3)
 order by i.ite_001)";

// Each payment with its own form: the form's description names a card's brand.
const char* const kSqlPagamentos = R"(select f.sfi_codigo as formapagto, coalesce(i.troco_dinheiro, 0.00) as troco, i.ite_003 as valor,
       999 as admcartao, i.ite_001 as npagto, f.for_002 as descricao_forma
  from encerravenda ev
  join encerravendaitem i on i.enc_001 = ev.enc_001 and i.emp_001 = ev.emp_001
  join formapgto f on f.emp_001 = i.emp_001 and f.for_001 = i.id_formapgto
 where ev.ven_001 = :VENDA and ev.emp_001 = :EMPRESA
 order by i.ite_001)";

}  // namespace

// One sale as read in a single batch. Preparar builds the request from it, and GravarRetorno later
// takes the line and payment keys from it, which spares the write-back a second read.
struct GerarNFCe::Venda {
    int venda = 0, empresa = 0;
    QString Ambiente;
    int NumCaixa = 1;
    // The counter plus one, read without depending on the lock, so it is only provisional: Emitir
    // puts the number reserved under the lock in its place before the document is built.
    int NUMERO_NFCE = 0;
    int SERIE_NFCE = 0;
    QString CpfCnpjCliente, Cliente, CpfCnpjLoja, InscEst, Razao_social, nome_fantasia, telefone, InscMun;
    QString EMIT_UF, EMIT_CEP, EMIT_LOGRADOURO, EMIT_BAIRRO, EMIT_END_NUMERO, EMIT_END_COMPLEMENTO, EMIT_CIDADE,
        EMIT_CODMUNICIP_IBGE;
    int Regime = 0;
    QString logradouro, numero, complemento, bairro, municipio, estado, CODMUNICIP_IBGE, CEP;
    // Discount and surcharge belong to the closing as a whole, and Preparar spreads them over the
    // items in proportion to total_venda, the sum of the sale's lines.
    Decimal Descto, Acresc, total_venda;
    int ENC_001 = 0;

    struct Item {
        QString codigo, EAN, descricao, NCM, CEST, CFOP, Unidade;
        int nItem = 0;
        Decimal Quant, Unitario, ICMS_Perc, PIS_Perc, COFINS_Perc, RedBc, ALIQMUNICIPAL, ALIQESTADUAL, ALIQFEDERAL;
        QString ICMS_Origem, ICMS_CST, ICMS_CSOSN, PIS_CST, COFINS_CST;
        // As read, for the write-back (a reduction left empty stays empty).
        ItemGravacao gravacao;
    };
    QList<Item> itens;
    struct Pagamento {
        int formaPagto = 0;
        Decimal troco, Valor;
        int admCartao = 999;
        QString descricao;
        PagamentoGravacao gravacao;
    };
    QList<Pagamento> pagamentos;
    // An instalment still to be received. It goes only into the note's additional information,
    // while the payments proper come from the closing.
    struct Parcela {
        QString documento;
        QDate vencimento;
        Decimal valor;
    };
    QList<Parcela> parcelas;
};

GerarNFCe::GerarNFCe(plat::Conexao* conexao) : m_conexao(plat::Conexao::ouPrincipal(conexao)) {}

GerarNFCe::~GerarNFCe() = default;

// Returns normally whether or not the lock was got: the caller must ask trava.tomada() and, if it
// is false, take the lock and open `pendentes` again before using it. A sale without a closing, or
// whose company has no city, gives no row in the inner joins and raises. With several closings,
// the one with the highest enc_001 is read.
void GerarNFCe::CarregarDadosVenda(Venda& v, TTravaSessao& trava, plat::Consulta& pendentes)
{
    v.venda = id_venda;
    v.empresa = id_empresa;
    // Run at every sale: each keeps its plan on the session.
    auto parametros = [&](plat::Consulta& q) {
        q.reutilizarPlano();
        if (q.parametros().contains(QStringLiteral("VENDA"), Qt::CaseInsensitive))
            q.parametro(QStringLiteral("VENDA"), id_venda);
        q.parametro(QStringLiteral("EMPRESA"), id_empresa);
    };

    // The sale's total is fn_total_itens_venda's own query written in: the server plans a SQL
    // function's body again at every call, which cost more than the rest of this read.
    plat::Consulta c(m_conexao);
    // The taxpayer number given at the closing wins over the customer's registered one, and the
    // name on the sale over the registered name. The customer and the customer's city are left
    // joins, so a sale to nobody in particular still gives its row.
    c.definirSQL(QStringLiteral(R"(select 'P' as ambiente, 1 as numcaixa, coalesce(e.numero_nfce, 0) + 1 as numero_nfce,
       e.serie_nfce, coalesce(ev.ven_cpfconsum, cl.cli_004) as cpfcnpjcliente, coalesce(v.nome_cliente, cl.cli_002) as cliente,
       e.emp_004 as cpfcnpjloja, e.emp_005 as inscest, e.emp_002 as razao_social, e.emp_003 as nome_fantasia,
       e.emp_013 as telefone, e.emp_006 as inscmun, est.est_003 as emit_uf, e.cep_002 as emit_cep,
       e.cep_004 as emit_logradouro, e.cep_003 as emit_bairro, e.emp_007 as emit_end_numero,
       e.emp_008 as emit_end_complemento, cid.cid_002 as emit_cidade,
       replace(cid.cid_003, '.', '') as emit_codmunicip_ibge, coalesce(e.crt_codigo, 0) as regime,
       cl.cep_004 as logradouro, cl.cli_008 as numero, cl.cli_009 as complemento, cl.cep_003 as bairro,
       cl.cidade_desc as municipio, cl.uf as estado, replace(cc.cid_003, '.', '') as codmunicip_ibge, cl.cep_002 as cep,
       ev.enc_007 as descto, ev.enc_006 as acresc, ev.enc_001,
       (select coalesce(sum(t.ite_005), 0.00)::numeric(15,2) from vendaitem t
         where t.emp_001 = v.emp_001 and t.ven_001 = v.ven_001 and t.sit_001 = 4) as total_venda
  from venda v
  join encerravenda ev on ev.ven_001 = v.ven_001 and ev.emp_001 = v.emp_001
  join empresas e on e.emp_001 = v.emp_001
  join cidades cid on cid.cid_001 = e.cid_001
  join estados est on est.est_001 = cid.est_001
  left join clientes cl on cl.cli_001 = v.cli_001 and cl.emp_001 = v.emp_001
  left join cidades cc on cc.cid_001 = cl.cid_001
 where v.ven_001 = :VENDA and v.emp_001 = :EMPRESA
 order by ev.enc_001 desc)"));
    parametros(c);
    plat::Consulta i(m_conexao);
    i.definirSQL(QString::fromUtf8(kSqlItens));
    parametros(i);
    plat::Consulta p(m_conexao);
    p.definirSQL(QString::fromUtf8(kSqlPagamentos));
    parametros(p);
    plat::Consulta r(m_conexao);
    r.definirSQL(QStringLiteral("select documento, data_vencimento, valor from creceber  where id_empresa=:EMPRESA and "
                                "id_venda =:VENDA   order by data_vencimento, id_creceber"));
    parametros(r);
    // The sale, its lines, its payments and its instalments, then the company's lock and, under it,
    // its pending notes, in one round trip. What is sent does not depend on the lock: the pending
    // notes read without it are not used.
    plat::Consulta t(m_conexao);
    trava.definirTentativa(t);
    DefinirPendentes(pendentes);
    try {
        // The order of the list matters: the lock's attempt runs before the pending notes are
        // read. The other way round, another terminal could change those keys between the read and
        // the lock.
        plat::Consulta::abrirJuntas({&c, &i, &p, &r, &t, &pendentes});
    } catch (...) {
        // Whether the failed round trip took the lock is asked, so that it is given back.
        try {
            trava.apurar();
        } catch (...) {
        }
        // Raises the error of the round trip itself. A failure while asking about the lock is
        // dropped above so that it does not take this one's place.
        throw;
    }
    // Hands the attempt's result to the lock object, which Emitir then asks whether the lock is
    // held.
    trava.aceitar(t);
    if (c.vazia())
        throw plat::Erro(QStringLiteral("Venda %1 não encontrada, ou sem fechamento ou sem cidade da empresa, para emissão de NFC-e.")
                             .arg(id_venda));
    v.Ambiente = c.texto(QStringLiteral("ambiente"));
    v.NumCaixa = c.inteiro(QStringLiteral("numcaixa"));
    v.NUMERO_NFCE = c.inteiro(QStringLiteral("numero_nfce"));
    v.SERIE_NFCE = c.inteiro(QStringLiteral("serie_nfce"));
    v.CpfCnpjCliente = c.texto(QStringLiteral("cpfcnpjcliente"));
    v.Cliente = c.texto(QStringLiteral("cliente"));
    v.CpfCnpjLoja = c.texto(QStringLiteral("cpfcnpjloja"));
    v.InscEst = c.texto(QStringLiteral("inscest"));
    v.Razao_social = c.texto(QStringLiteral("razao_social"));
    v.nome_fantasia = c.texto(QStringLiteral("nome_fantasia"));
    v.telefone = c.texto(QStringLiteral("telefone"));
    v.InscMun = c.texto(QStringLiteral("inscmun"));
    v.EMIT_UF = c.texto(QStringLiteral("emit_uf"));
    v.EMIT_CEP = c.texto(QStringLiteral("emit_cep"));
    v.EMIT_LOGRADOURO = c.texto(QStringLiteral("emit_logradouro"));
    v.EMIT_BAIRRO = c.texto(QStringLiteral("emit_bairro"));
    v.EMIT_END_NUMERO = c.texto(QStringLiteral("emit_end_numero"));
    v.EMIT_END_COMPLEMENTO = c.texto(QStringLiteral("emit_end_complemento"));
    v.EMIT_CIDADE = c.texto(QStringLiteral("emit_cidade"));
    v.EMIT_CODMUNICIP_IBGE = c.texto(QStringLiteral("emit_codmunicip_ibge"));
    v.Regime = c.inteiro(QStringLiteral("regime"));
    v.logradouro = c.texto(QStringLiteral("logradouro"));
    v.numero = c.texto(QStringLiteral("numero"));
    v.complemento = c.texto(QStringLiteral("complemento"));
    v.bairro = c.texto(QStringLiteral("bairro"));
    v.municipio = c.texto(QStringLiteral("municipio"));
    v.estado = c.texto(QStringLiteral("estado"));
    v.CODMUNICIP_IBGE = c.texto(QStringLiteral("codmunicip_ibge"));
    v.CEP = c.texto(QStringLiteral("cep"));
    v.Descto = c.decimal(QStringLiteral("descto"));
    v.Acresc = c.decimal(QStringLiteral("acresc"));
    v.ENC_001 = c.inteiro(QStringLiteral("enc_001"));
    v.total_venda = c.decimal(QStringLiteral("total_venda"));

    for (i.primeiro(); !i.fim(); i.proximo()) {
        Venda::Item it;
        it.codigo = i.texto(QStringLiteral("codigo"));
        it.nItem = i.inteiro(QStringLiteral("nitem"));
        it.EAN = i.texto(QStringLiteral("ean")).trimmed();
        it.descricao = i.texto(QStringLiteral("descricao"));
        it.NCM = i.texto(QStringLiteral("ncm"));
        it.CEST = i.texto(QStringLiteral("cest"));
        it.CFOP = i.texto(QStringLiteral("cfop"));
        it.Unidade = i.texto(QStringLiteral("unidade"));
        it.Quant = i.decimal(QStringLiteral("quant"));
        it.Unitario = i.decimal(QStringLiteral("unitario"));
        it.ICMS_Origem = codigo(i, QStringLiteral("icms_origem"));
        // CST codes are kept as integers but used with two digits, 0 becoming "00". Origin and
        // CSOSN are taken without padding.
        it.ICMS_CST = codigo(i, QStringLiteral("icms_cst"), 2);
        it.ICMS_CSOSN = codigo(i, QStringLiteral("icms_csosn"));
        it.ICMS_Perc = i.decimal(QStringLiteral("icms_perc"));
        it.PIS_CST = codigo(i, QStringLiteral("pis_cst"), 2);
        it.PIS_Perc = i.decimal(QStringLiteral("pis_perc"));
        it.COFINS_CST = codigo(i, QStringLiteral("cofins_cst"), 2);
        it.COFINS_Perc = i.decimal(QStringLiteral("cofins_perc"));
        it.RedBc = i.decimal(QStringLiteral("redbc"));
        it.gravacao = {it.nItem, i.valor(QStringLiteral("redbc")), i.valor(QStringLiteral("redbcst"))};
        it.ALIQMUNICIPAL = i.decimal(QStringLiteral("aliqmunicipal"));
        it.ALIQESTADUAL = i.decimal(QStringLiteral("aliqestadual"));
        it.ALIQFEDERAL = i.decimal(QStringLiteral("aliqfederal"));
        v.itens.append(it);
    }

    for (p.primeiro(); !p.fim(); p.proximo()) {
        Venda::Pagamento pg;
        pg.formaPagto = p.inteiro(QStringLiteral("formapagto"));
        pg.troco = p.decimal(QStringLiteral("troco"));
        pg.Valor = p.decimal(QStringLiteral("valor"));
        pg.admCartao = p.inteiro(QStringLiteral("admcartao"));
        pg.descricao = p.texto(QStringLiteral("descricao_forma"));
        pg.gravacao = {pg.formaPagto, p.inteiro(QStringLiteral("npagto"))};
        v.pagamentos.append(pg);
    }

    for (r.primeiro(); !r.fim(); r.proximo())
        v.parcelas.append({r.texto(QStringLiteral("documento")), r.data(QStringLiteral("data_vencimento")),
                           r.decimal(QStringLiteral("valor"))});
}

namespace {

// The item's ICMS by its code's group, with the invoices' own rule for a line's ICMS (the outgoing
// NF-e's), so a sale and a note of the same product carry the same cents: the base reduced by the
// product's reduction where the group has one (20, 51, 70, 90, 900), the operation's ICMS on that
// base where the group charges it, the Simples Nacional credit of 101 and 201 in its own fields, and
// nothing the group has no place for, so the note's totals, the sums of its items, agree with them.
void DefinirICMS(TProdutoNFCe& p, const Decimal& valor, const Decimal& reducao)
{
    // Needs the item's ICMS_CSTCSOSN and ICMS_Perc set beforehand, since both the group and the
    // calculation are taken from them.
    const notasaida::TGrupoICMS g = notasaida::GrupoICMS(p.ICMS_CSTCSOSN);
    // Copied because p.ICMS_Perc is overwritten below, while the credit fields still need the
    // original rate.
    const Decimal aliquota = p.ICMS_Perc;
    Decimal icms, base;
    notasaida::CalcularICMS(p.ICMS_CSTCSOSN, aliquota, valor, reducao, icms, &base);
    p.ICMS_Perc = g.base ? aliquota : Decimal();
    p.ICMS_pRedBC = g.reducao ? reducao : Decimal();
    p.ICMS_vBC = base;
    // One computed amount serves two places: the group's flags decide whether it is written as
    // tax, as Simples Nacional credit, or not at all, and a field the group lacks gets zero.
    p.ICMS_Valor = g.imposto ? icms : Decimal();
    p.ICMS_pCredSN = g.credito ? aliquota : Decimal();
    p.ICMS_vCredICMSSN = g.credito ? icms : Decimal();
}

// A percentage of the base, to the cent: 1.65 on 200.00 is 330.00 / 100 = 3.30. The division keeps
// ten decimals so that rounding to cents happens once, at the end.
Decimal CalcularPISCOFINS(const Decimal& aliquota, const Decimal& base)
{
    return round2((aliquota * base).dividido(kCem, 10));
}

}  // namespace

// Fills the request from the loaded sale: issuer, customer, items with their taxes and their share
// of the closing's adjustments, totals, additional text and payments. It runs no query and Emitir
// calls it before any key is marked, so what it refuses leaves nothing pending on the sale. Items
// go in the order read, on which the write-back's pairing by position depends.
void GerarNFCe::Preparar(AutorizarNFCe& b, const Venda& v)
{
    if (v.itens.isEmpty())
        throw plat::Erro(QStringLiteral("Venda sem itens para emissão de NFC-e."));
    // The query turns a missing regime into 0, which stops here. Every item's choice between CST
    // and CSOSN depends on this value.
    if (v.Regime < 1 || v.Regime > 3)
        throw plat::Erro(QStringLiteral("Regime Tributário não cadastrado [%1].").arg(v.Regime));

    b.numero_nfce = v.NUMERO_NFCE;
    b.serie_nfce = v.SERIE_NFCE;
    // The closing keeps a CPF as typed; the document takes its digits.
    b.dest_CNPJCPF = SoDigitos(v.CpfCnpjCliente);
    b.dest_Nome = v.Cliente;
    b.emit_CNPJ = v.CpfCnpjLoja;
    b.emit_cod_municip = v.EMIT_CODMUNICIP_IBGE;
    b.emit_uf = v.EMIT_UF;
    b.emit_InscMun = v.InscMun;
    b.emit_InscEst = v.InscEst;
    b.emit_RegTrib = v.Regime;
    b.emit_razao_social = v.Razao_social;
    b.emit_fantasia = v.nome_fantasia;
    b.emit_fone = v.telefone;
    b.emit_cep = v.EMIT_CEP;
    b.emit_logradouro = v.EMIT_LOGRADOURO;
    b.emit_numero = v.EMIT_END_NUMERO;
    b.emit_complemento = v.EMIT_END_COMPLEMENTO;
    b.emit_bairro = v.EMIT_BAIRRO;
    b.emit_cidade = v.EMIT_CIDADE;
    b.addLocalEntrega(v.logradouro, v.numero, v.complemento, v.bairro, v.municipio, v.estado, v.CODMUNICIP_IBGE, v.CEP);

    Decimal D = v.Descto, A = v.Acresc;
    const Decimal T = v.total_venda;
    // Discount and surcharge are set against each other so that at most one is spread. D 5.00 with
    // A 2.00 leaves D 3.00 and A 0; D 2.00 with A 5.00 leaves A 3.00 and D 0; equal values leave
    // both at zero.
    if (D > Decimal() && A > Decimal()) {
        if (D < A) {
            A = A - D;
            D = Decimal();
        } else {
            D = D - A;
            A = Decimal();
        }
    }
    // T divides each share below, so it must be positive when there is anything to spread. Without
    // discount or surcharge it is not used as a divisor, and a zero total passes this test.
    if ((D > Decimal() || A > Decimal()) && T <= Decimal())
        throw plat::Erro(QStringLiteral("Total da venda inválido para o rateio de desconto/acréscimo."));

    Decimal somaDesc, somaAcresc, estadual, municipal, federal, lei;
    for (const Venda::Item& it : v.itens) {
        // The line is worked out again from the unit price rounded to cents, the price the
        // document carries: 0.350 at 3.333 becomes 3.33 and then 1.1655, kept as 1.17. This total
        // is the base of the shares and taxes that follow.
        const Decimal u = round2(it.Unitario);
        const Decimal t = round2(it.Quant * u);
        // The item's share in proportion to its total: with D 10.00 and T 30.00, an item of 10.00
        // takes 100.00 / 30.00 = 3.33. Three such items add up to 9.99, and the missing cent is
        // settled after the loop.
        const Decimal d = D > Decimal() ? (t * D).dividido(T, 2) : Decimal();
        const Decimal a = A > Decimal() ? (t * A).dividido(T, 2) : Decimal();
        somaDesc += d;
        somaAcresc += a;
        // Each level is rounded per item before it is summed, so the three level totals add up
        // exactly to `lei` and to the sum of the items' own estimates.
        const Decimal e = round2((it.ALIQESTADUAL * t).dividido(kCem, 10));
        const Decimal m = round2((it.ALIQMUNICIPAL * t).dividido(kCem, 10));
        const Decimal f = round2((it.ALIQFEDERAL * t).dividido(kCem, 10));
        estadual += e;
        municipal += m;
        federal += f;
        const Decimal estimativa = round2(e + m + f);
        lei += estimativa;

        TProdutoNFCe p;
        p.codigo = it.codigo;
        p.EAN = it.EAN;
        p.descricao = it.descricao;
        p.NCM = it.NCM;
        p.CEST = it.CEST;
        p.CFOP = it.CFOP;
        p.unidade = it.Unidade;
        p.quantidade = it.Quant;
        p.unitario = u;
        p.arredTrunc = QStringLiteral("A");
        p.descto = d;
        p.outros = a;
        p.vTrib12741 = estimativa;
        p.ICMS_Origem = it.ICMS_Origem;
        // Regime 3, the normal one, classifies by CST; regimes 1 and 2, of the Simples Nacional,
        // by CSOSN. The code and the rate are set before DefinirICMS because it reads both.
        p.ICMS_CSTCSOSN = v.Regime == 3 ? it.ICMS_CST : it.ICMS_CSOSN;
        p.ICMS_Perc = round2(it.ICMS_Perc);
        DefinirICMS(p, t, round2(it.RedBc));
        p.PIS_CST = it.PIS_CST;
        p.PIS_Perc = round2(it.PIS_Perc);
        p.PIS_vBC = t;
        p.PIS_Valor = CalcularPISCOFINS(p.PIS_Perc, t);
        p.COFINS_CST = it.COFINS_CST;
        p.COFINS_Perc = round2(it.COFINS_Perc);
        p.COFINS_vBC = t;
        p.COFINS_Valor = CalcularPISCOFINS(p.COFINS_Perc, t);
        p.total_item = t;
        if (!b.addProduto(p))
            throw plat::Erro(b.Erro());
    }
    // The cents lost or gained in rounding go to the first item, so that the shares add up exactly
    // to D and A: 9.99 spread out of 10.00 adds 0.01 here. The remainder is negative when the
    // shares came out above the total. The list cannot be empty, as a sale without items was
    // refused at the top.
    TProdutoNFCe& primeiro = b.Produtos().first();
    primeiro.descto += round2(D - somaDesc);
    primeiro.outros += round2(A - somaAcresc);
    b.addTotais(D, A, lei, T, estadual, federal, municipal);

    auto valor = [](const Decimal& d) { return d.arredondado(2).paraTextoBrasil(2, false); };
    QString info;
    // The table of instalments appears only for a sale that has them; the estimated taxes by level
    // are appended in either case.
    if (!v.parcelas.isEmpty()) {
        info = QStringLiteral("Documento    Vencimento    Valor;");
        for (const Venda::Parcela& p : v.parcelas)
            info += AlinharTexto(p.documento, QStringLiteral("E"), 16, QStringLiteral("."))
                    + AlinharTexto(p.vencimento.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("E"), 16,
                                   QStringLiteral("."))
                    + QStringLiteral("R$ ") + valor(p.valor) + QLatin1Char(';');
        info += QStringLiteral(" ;");
    }
    info += QStringLiteral(" Federal R$ ") + valor(federal) + QStringLiteral(" ;Estadual R$ ") + valor(estadual)
            + QStringLiteral(" ;Municipal R$ ") + valor(municipal);
    b.infAdicCFe = info;
    b.numeroCaixa = v.NumCaixa;
    b.ambiente = v.Ambiente;

    for (const Venda::Pagamento& pg : v.pagamentos)
        b.addFormasPagto({pg.formaPagto, pg.Valor, pg.admCartao, pg.descricao});
}

// Reads the sale's issued key, pending key and the terminal that marked it, as they are now.
// Nulls, and a sale that is not there, both come back as empty text, so callers only test for
// emptiness.
GerarNFCe::ChavesVenda GerarNFCe::ChavesGravadas(int venda)
{
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("select coalesce(ven_038, '') as chave, coalesce(nfce_chave_pendente, '') as pendente, "
                                "coalesce(nfce_terminal_pendente, '') as terminal from venda where ven_001 = :v and emp_001 = :e"));
    q.parametro(QStringLiteral("v"), venda);
    q.parametro(QStringLiteral("e"), id_empresa);
    q.abrir();
    ChavesVenda c;
    if (q.vazia())
        return c;
    c.chave = q.texto(QStringLiteral("chave")).trimmed();
    c.pendente = q.texto(QStringLiteral("pendente")).trimmed();
    c.terminal = q.texto(QStringLiteral("terminal")).trimmed();
    return c;
}

// Puts on the sale the key about to be transmitted and the terminal whose folder has its file. It
// overwrites an earlier mark, so it may run only after ResolverPendentes left none on the sale. If
// the program dies after this, the mark is what leads the next issue to the note.
void GerarNFCe::MarcarPendente(const QString& chave)
{
    // One statement: committed on its own, before the document leaves the terminal.
    plat::Consulta q(m_conexao);
    q.reutilizarPlano();
    q.definirSQL(QStringLiteral("update venda set nfce_chave_pendente = :chave, nfce_terminal_pendente = :terminal "
                                "where ven_001 = :v and emp_001 = :e"));
    q.parametro(QStringLiteral("chave"), chave);
    q.parametro(QStringLiteral("terminal"), esteTerminal());
    q.parametro(QStringLiteral("v"), id_venda);
    q.parametro(QStringLiteral("e"), id_empresa);
    q.executar();
}

// Frees the sale for another note and, as the counter is not touched, lets the key's number be
// drawn again. It is meant for a document that does not exist or was refused; for a number that
// was used up, the counter has to move in the same transaction, as in GravarDenegada.
void GerarNFCe::LimparPendente(int venda)
{
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("update venda set nfce_chave_pendente = null, nfce_terminal_pendente = null "
                                "where ven_001 = :v and emp_001 = :e"));
    q.parametro(QStringLiteral("v"), venda);
    q.parametro(QStringLiteral("e"), id_empresa);
    q.executar();
}

// One above the highest of the company's counter and the numbers held by pending keys of this
// series. Counter 120 with a pending key numbered 121 gives 122; a pending key of another series
// does not count. Nothing is written here: the number is held only once MarcarPendente stores the
// new key, so the lock must cover both steps.
int GerarNFCe::SortearNumero(int serie)
{
    plat::Consulta c(m_conexao);
    c.definirSQL(QStringLiteral("select coalesce(numero_nfce, 0) as contador from empresas where emp_001 = :e"));
    c.parametro(QStringLiteral("e"), id_empresa);
    c.abrir();
    int maior = c.vazia() ? 0 : c.inteiro(QStringLiteral("contador"));
    plat::Consulta p(m_conexao);
    p.definirSQL(QStringLiteral("select nfce_chave_pendente from venda where emp_001 = :e and nfce_chave_pendente is not null"));
    p.parametro(QStringLiteral("e"), id_empresa);
    p.abrir();
    for (p.primeiro(); !p.fim(); p.proximo()) {
        const QString chave = p.texto(QStringLiteral("nfce_chave_pendente"));
        if (serieDaChave(chave) == serie)
            maior = std::max(maior, numeroDaChave(chave));
    }
    return maior + 1;
}

// Only prepares the query, which the caller opens in its own round trip. This sale's row comes
// even when it has nothing pending, so the result carries its issued key and the counter, repeated
// on each row, without another read.
void GerarNFCe::DefinirPendentes(plat::Consulta& p)
{
    p.reutilizarPlano();
    p.definirSQL(QStringLiteral(
        "select v.ven_001, v.nfce_chave_pendente, coalesce(v.nfce_terminal_pendente, '') as terminal, "
        "coalesce(v.ven_038, '') as chave, "
        "(select coalesce(numero_nfce, 0) from empresas where emp_001 = :e) as contador "
        "from venda v where v.emp_001 = :e and (v.nfce_chave_pendente is not null or v.ven_001 = :v) order by v.ven_001"));
    p.parametro(QStringLiteral("e"), id_empresa);
    p.parametro(QStringLiteral("v"), id_venda);
}

// Settles what earlier attempts left in the company, then tells which keys this sale has and which
// number is next. `p` must have been opened under the lock. Other sales come first and their
// failures do not stop this issue. If anything was pending, the keys and the counter are read
// afresh at the end, since settling may have changed them.
GerarNFCe::Reserva GerarNFCe::ResolverPendentes(TNFCe& nfce, int serie, plat::Consulta& p)
{
    struct Pendente {
        int venda;
        QString chave, terminal;
    };
    QList<Pendente> pendentes;
    // The pending notes of the company, this sale's keys and the counter in one read. With nothing
    // pending nothing changes them under the lock, and the number is the counter's next.
    ChavesVenda desta;
    bool achouVenda = false;
    int contador = 0;
    {
        for (p.primeiro(); !p.fim(); p.proximo()) {
            contador = p.inteiro(QStringLiteral("contador"));
            const int venda = p.inteiro(QStringLiteral("ven_001"));
            const QString terminal = p.texto(QStringLiteral("terminal")).trimmed();
            if (venda == id_venda) {
                achouVenda = true;
                desta = {p.texto(QStringLiteral("chave")).trimmed(), p.texto(QStringLiteral("nfce_chave_pendente")).trimmed(),
                         terminal};
            }
            if (!p.nulo(QStringLiteral("nfce_chave_pendente")))
                pendentes.append({venda, p.texto(QStringLiteral("nfce_chave_pendente")).trimmed(), terminal});
        }
    }
    if (pendentes.isEmpty() && achouVenda)
        return {desta, contador + 1};
    // Points into `pendentes`, which must not grow from here on, or the pointer could be left
    // dangling.
    const Pendente* propria = nullptr;
    for (const Pendente& p : std::as_const(pendentes)) {
        if (p.venda == id_venda) {
            propria = &p;
            continue;
        }
        try {
            ResolverChave(nfce, p.venda, p.chave, p.terminal);
        } catch (const std::exception&) {
            // No answer, or a write-back that failed again: the key stays pending, its number taken.
        }
        // Unloads the document of the sale just tried, so that it is not taken for this sale's
        // when the receipt is printed.
        nfce.NotasFiscais().Clear();
    }
    // This sale's last, its note left loaded for its receipt.
    if (propria)
        ResolverPropria(nfce, propria->chave, propria->terminal);
    return {ChavesGravadas(id_venda), SortearNumero(serie)};
}

// An online key of the sale being closed goes to ResolverEnviada, which may also send the document
// again; malformed and offline keys take the common path. Errors do not leave this method: they
// become semSolucao, and the key still on the sale makes Emitir stop with that reason.
void GerarNFCe::ResolverPropria(TNFCe& nfce, const QString& chave, const QString& terminal)
{
    try {
        if (chave.size() == 44 && !chaveOffline(chave))
            ResolverEnviada(nfce, chave, terminal);
        else
            ResolverChave(nfce, id_venda, chave, terminal);
    } catch (const std::exception& e) {
        // A write-back that failed: the key stays, and with it the sale's note.
        m_propria.semSolucao = QStringLiteral("foi encontrada, mas não gravada na venda: ") + QString::fromUtf8(e.what());
    }
}

// Asks the authority about the key and acts on the status. An authorised note whose file is here
// is written back; a denied one uses up its number; one not found is sent again from its signed
// file, or the key is cleared when there is no file. Anything undecided leaves the key in place
// with a reason in m_propria, which Emitir turns into its result. A write-back that fails raises,
// and ResolverPropria catches it.
void GerarNFCe::ResolverEnviada(TNFCe& nfce, const QString& chave, const QString& terminal)
{
    // A mark without a terminal name is treated as this terminal's own.
    const bool alheia = !terminal.isEmpty() && terminal != esteTerminal();
    nfce.NotasFiscais().Clear();
    // Signed and filed before it went out, here when this terminal sent it.
    const QString arquivo = TNFCe::ArquivoDocumento(TNFCe::PastaVenda(), mesDaChave(chave), chave);
    const bool guardado = QFile::exists(arquivo) && nfce.NotasFiscais().LoadFromFile(arquivo);
    // A file with its protocol had its answer, and the issue that got it printed the receipt; one
    // without is a note whose receipt was never printed.
    const bool respondida = guardado && nfce.NotasFiscais()[0].Confirmada();
    TNFeConsulta& consulta = nfce.WebServices().Consulta();
    // A resend refused as a duplicate is asked once more.
    for (int volta = 0; volta < 2; ++volta) {
        int cStat = 0;
        QString motivo;
        try {
            consulta.Clear();
            consulta.SetNFeChave(chave);
            consulta.Executar();
            cStat = consulta.cStat;
            motivo = consulta.XMotivo;
        } catch (const std::exception& e) {
            m_propria.semSolucao = QStringLiteral("foi enviada à SEFAZ sem resposta, e a consulta da chave falhou: ")
                                   + QString::fromUtf8(e.what());
            return;
        }
        if (cStat == 100 || cStat == 150) {
            // The write-back reads its values from the document, so knowing that it was authorised
            // is not enough. When another terminal has the file, the sale is listed for the
            // notice; here, the missing path is reported.
            if (!guardado) {
                if (alheia)
                    m_alheios.append({id_venda, chave, terminal});
                else
                    m_propria.semSolucao =
                        QStringLiteral("a SEFAZ a tem autorizada, mas o arquivo dela não está neste terminal (%1)").arg(arquivo);
                return;
            }
            // The signed document with the protocol the query brought.
            GravarRetorno(id_venda, nfce.NotasFiscais()[0].XMLOriginal());
            m_propria.imprimir = !respondida;
            return;
        }
        if (denegada(cStat)) {
            GravarDenegada(id_venda, numeroDaChave(chave));
            m_propria.denegada = cStat;
            m_propria.motivo = motivo;
            return;
        }
        // Only 217 says that the authority does not have the note. Any other status decides
        // nothing, so the document is neither sent again nor forgotten.
        if (cStat != 217) {
            m_propria.semSolucao =
                QStringLiteral("foi enviada à SEFAZ sem resposta, e a consulta da chave respondeu %1 - %2").arg(cStat).arg(motivo);
            return;
        }
        if (!guardado) {
            // Not at the authority, and no signed document here to send: none exists to be found later.
            LimparPendente(id_venda);
            return;
        }
        // Not at the authority: the same signed document, with its key and number, goes again.
        try {
            nfce.Enviar(QStringLiteral("1"), false, true, false);
        } catch (const std::exception& e) {
            // Three outcomes are told apart. 204 is a duplicate, so the note did arrive and the
            // query is worth repeating; 0 means no answer came, and the key must stay; any other
            // status is a refusal.
            const int resposta = nfce.WebServices().Enviar().cStat;
            if (resposta == 204)
                continue;
            if (resposta == 0) {
                m_propria.semSolucao = QStringLiteral("a SEFAZ não a tinha, e o reenvio dela ficou sem resposta: ")
                                       + QString::fromUtf8(e.what());
                return;
            }
            // Refused as at its first send: its number goes back.
            LimparPendente(id_venda);
            m_propria.recusa = QString::fromUtf8(e.what());
            return;
        }
        // The resend came back without an exception, but that alone is not an authorisation:
        // denial and lack of confirmation are both ruled out before the write-back.
        NotaFiscal& nota = nfce.NotasFiscais()[0];
        if (denegada(nota.cStat())) {
            GravarDenegada(id_venda, numeroDaChave(chave));
            m_propria.denegada = nota.cStat();
            m_propria.motivo = nota.NFe().procNFe.xMotivo;
            return;
        }
        if (!nota.Confirmada()) {
            LimparPendente(id_venda);
            m_propria.recusa = QStringLiteral("NFC-e não autorizada: %1 - %2").arg(nota.cStat()).arg(nota.NFe().procNFe.xMotivo);
            return;
        }
        GravarRetorno(id_venda, nota.XMLOriginal());
        m_propria.imprimir = true;
        return;
    }
    // Reached only when both passes ended the same way, not found by the query and then a
    // duplicate at the resend. The key stays pending.
    m_propria.semSolucao = QStringLiteral("a SEFAZ recusou o reenvio por duplicidade, mas a consulta não a encontra");
}

// Settles a key without ever resending its document. True means that the key has left the sale, by
// write-back, denial or clearing; false means that it stays pending. A query or a write-back that
// fails raises, and the key stays as well.
bool GerarNFCe::ResolverChave(TNFCe& nfce, int venda, const QString& chave, const QString& terminal)
{
    // A key has exactly 44 characters, so anything else names no document and is simply removed.
    if (chave.size() != 44) {
        LimparPendente(venda);
        return true;
    }
    // The documents are files of the terminal that made them: another terminal's folder says nothing
    // of them.
    const bool alheia = !terminal.isEmpty() && terminal != esteTerminal();
    // An offline note may not have been transmitted yet, so the authority is not asked: the file
    // in the contingency folder shows whether the note was made.
    if (chaveOffline(chave)) {
        if (alheia) {
            m_alheios.append({venda, chave, terminal});
            return false;
        }
        const QString xml = lerArquivo(TNFCe::ArquivoDocumento(nfce.path_contingencia, mesDaChave(chave), chave));
        if (xml.isEmpty()) {
            // Never signed nor stored: the document does not exist.
            LimparPendente(venda);
            return true;
        }
        GravarRetorno(venda, xml);
        return true;
    }
    nfce.NotasFiscais().Clear();
    const QString arquivo = TNFCe::ArquivoDocumento(TNFCe::PastaVenda(), mesDaChave(chave), chave);
    const bool guardado = QFile::exists(arquivo) && nfce.NotasFiscais().LoadFromFile(arquivo);
    TNFeConsulta& consulta = nfce.WebServices().Consulta();
    consulta.Clear();
    consulta.SetNFeChave(chave);
    consulta.Executar();
    const int cStat = consulta.cStat;
    if (cStat == 100 || cStat == 150) {
        // With no file there is nothing to write back from. A key marked by another terminal is
        // listed for the notice, and one of this terminal just stays pending.
        if (!guardado) {
            if (alheia)
                m_alheios.append({venda, chave, terminal});
            return false;
        }
        GravarRetorno(venda, nfce.NotasFiscais()[0].XMLOriginal());
        return true;
    }
    if (denegada(cStat)) {
        GravarDenegada(venda, numeroDaChave(chave));
        return true;
    }
    if (cStat == 217) {
        // Unknown to the authority: its number goes to voiding.
        LimparPendente(venda);
        return true;
    }
    // Any other status leaves the question open, so the key and its number are kept for a later
    // attempt.
    return false;
}

// Counts the number as used and frees the sale in one transaction. If only the key were cleared,
// SortearNumero could draw the same number again. The counter never goes back: with the counter at
// 130, a denied 125 leaves it at 130.
void GerarNFCe::GravarDenegada(int venda, int numero)
{
    plat::Transacao t(m_conexao);
    plat::Consulta c(m_conexao);
    c.definirSQL(QStringLiteral("update empresas set numero_nfce = greatest(coalesce(numero_nfce, 0), :n) where emp_001 = :e"));
    c.parametro(QStringLiteral("n"), numero);
    c.parametro(QStringLiteral("e"), id_empresa);
    c.executar();
    LimparPendente(venda);
    t.confirmar();
}

// Stores an issued document on its sale: counter, key and issue data, closing status, line taxes
// and payment forms. It is all one transaction, and the update that writes the key also clears the
// pending mark, so the sale never shows both or neither. `carregada` spares reading the rows
// again, and `trava`, when given, is released along with the commit. Called for an earlier
// attempt's note, it has only the XML to go by.
void GerarNFCe::GravarRetorno(int venda, const QString& xml, const Venda* carregada, TTravaSessao* trava,
                              const NotaFiscal* assinada)
{
    // The values written are those of the document, read back by a component with no settings: the
    // note just signed is read on the tree its signer parsed, any other from its text.
    QElapsedTimer relogio;
    relogio.start();
    TVOZaNFe leitor;
    TNotasFiscais& lidas = leitor.NotasFiscais();
    // Add() runs only when the text is that of the note just signed. Should that reading fail,
    // Clear drops the partly filled note, so that index 0 is the one loaded from the text.
    if (!assinada || assinada->XMLOriginal() != xml || !assinada->LerAssinadaEm(*lidas.Add())) {
        lidas.Clear();
        lidas.LoadFromString(xml);
    }
    const TNFe& doc = lidas[0].NFe();
    const QString chave = lidas[0].NumID();
    const bool normal = doc.Emit.CRT == crtRegimeNormal;

    QList<ItemGravacao> itens;
    QList<PagamentoGravacao> pagamentos;
    int enc = 0;
    if (carregada) {
        // The sale this emission loaded: its closed lines and payments do not change meanwhile.
        for (const Venda::Item& it : carregada->itens)
            itens.append(it.gravacao);
        for (const Venda::Pagamento& pg : carregada->pagamentos)
            pagamentos.append(pg.gravacao);
        enc = carregada->ENC_001;
    } else {
        // For a note of an earlier attempt, the same queries used to build documents give the rows
        // again in the same order.
        plat::Consulta i(m_conexao);
        i.definirSQL(QString::fromUtf8(kSqlItens));
        i.parametro(QStringLiteral("VENDA"), venda);
        i.parametro(QStringLiteral("EMPRESA"), id_empresa);
        i.abrir();
        for (i.primeiro(); !i.fim(); i.proximo())
            itens.append({i.inteiro(QStringLiteral("nitem")), i.valor(QStringLiteral("redbc")), i.valor(QStringLiteral("redbcst"))});
        plat::Consulta p(m_conexao);
        p.definirSQL(QString::fromUtf8(kSqlPagamentos));
        p.parametro(QStringLiteral("VENDA"), venda);
        p.parametro(QStringLiteral("EMPRESA"), id_empresa);
        p.abrir();
        for (p.primeiro(); !p.fim(); p.proximo())
            pagamentos.append({p.inteiro(QStringLiteral("formapagto")), p.inteiro(QStringLiteral("npagto"))});
        plat::Consulta e(m_conexao);
        e.definirSQL(QStringLiteral("select enc_001 from encerravenda where ven_001 = :v and emp_001 = :e order by enc_001 desc"));
        e.parametro(QStringLiteral("v"), venda);
        e.parametro(QStringLiteral("e"), id_empresa);
        e.abrir();
        // The highest enc_001, the same closing that CarregarDadosVenda picks, or 0 when the sale
        // has none.
        enc = e.vazia() ? 0 : e.inteiro(QStringLiteral("enc_001"));
    }

    TemposNFCe().releitura = relogio.nsecsElapsed() / 1e6;
    relogio.restart();
    // Its BEGIN goes with the statements.
    plat::Transacao t(m_conexao, plat::Transacao::AdiarInicio);
    // One statement per kind of row, all sent in one round trip; the server runs them in this order.
    std::vector<std::unique_ptr<plat::Consulta>> instrucoes;
    // Only prepares a statement and puts it in the queue; nothing reaches the server before
    // abrirJuntas below.
    auto executar = [&](const QString& sql, const QList<QPair<QString, QVariant>>& valores) {
        auto q = std::make_unique<plat::Consulta>(m_conexao);
        q->reutilizarPlano();
        q->definirSQL(sql);
        for (const auto& [nome, valor] : valores)
            q->parametro(nome, valor);
        instrucoes.push_back(std::move(q));
    };
    const QVariant v = venda, e = id_empresa;
    executar(QStringLiteral("update empresas set numero_nfce = greatest(coalesce(numero_nfce, 0), :n) where emp_001 = :e"),
             {{QStringLiteral("n"), doc.Ide.nNF}, {QStringLiteral("e"), e}});
    // The contingency flag is taken from the document, so an offline note settled by a later issue
    // is still recorded as offline. DadosOperacao::naoEnviada relies on it afterwards.
    executar(QStringLiteral("update venda set ven_038 = :chave, ven_037 = :emissao, numero_cupom = :n, nfce_contingencia = :cont, "
                            "nfce_chave_pendente = null, nfce_terminal_pendente = null, pdv_codigo = :caixa, crt_codigo = :crt, "
                            "tipofiscal = 'NFCE' where ven_001 = :v and emp_001 = :e"),
             {{QStringLiteral("chave"), chave},
              {QStringLiteral("emissao"), doc.Ide.dEmi},
              {QStringLiteral("n"), doc.Ide.nNF},
              {QStringLiteral("cont"), doc.Ide.tpEmis == teOffLine},
              {QStringLiteral("caixa"), 1},
              {QStringLiteral("crt"), static_cast<int>(doc.Emit.CRT)},
              {QStringLiteral("v"), v},
              {QStringLiteral("e"), e}});
    executar(QStringLiteral("update encerravenda set ven_satstatus = 23 where ven_001 = :v and emp_001 = :e"),
             {{QStringLiteral("v"), v}, {QStringLiteral("e"), e}});
    // Amounts are bound as the decimal's own text, so they never pass through a binary
    // floating-point number.
    auto dinheiro = [](const plat::Decimal& d) { return QVariant(d.paraTexto()); };
    // Every line's taxes in one statement, whatever the number of lines.
    TImpostosLinhas linhas;
    // Document items and sale rows are matched by position, and the shorter list sets the limit.
    // The normal regime fills the CST and leaves the CSOSN null; the others do the reverse.
    for (int i = 0; i < doc.Det.Count() && i < itens.size(); ++i) {
        const TDetCollectionItem& det = doc.Det[i];
        const TICMS& icms = det.Imposto.ICMS;
        linhas.Acrescentar({itens[i].nItem, OrigemMercadoriaToStr(icms.orig).toInt(),
                            normal ? QVariant(CSTIcmsToStr(icms.CST).toInt()) : QVariant(),
                            normal ? QVariant() : QVariant(CSOSNIcmsToStr(icms.CSOSN).toInt()), dinheiro(icms.pICMS),
                            dinheiro(icms.vICMS), CstPisToStr(det.Imposto.PIS.CST).toInt(), dinheiro(det.Imposto.PIS.pPIS),
                            dinheiro(det.Imposto.PIS.vPIS), CstCofinsToStr(det.Imposto.COFINS.CST).toInt(),
                            dinheiro(det.Imposto.COFINS.pCOFINS), dinheiro(det.Imposto.COFINS.vCOFINS), det.Prod.CFOP,
                            itens[i].RedBc, itens[i].RedBcSt});
    }
    if (!linhas.Vazia())
        instrucoes.push_back(linhas.Atualizacao(m_conexao, v, e));
    // Every payment's form in one statement.
    TFormasPagamento formas;
    for (int i = 0; i < doc.pag.Count() && i < pagamentos.size(); ++i)
        formas.Acrescentar(pagamentos[i].formaPagto, pagamentos[i].nPagto);
    if (!formas.Vazia())
        instrucoes.push_back(formas.Atualizacao(m_conexao, enc, e));
    QList<plat::Consulta*> juntas;
    for (const auto& q : instrucoes)
        juntas << q.get();
    // An error in any statement is raised before the commit, so none of the updates takes effect
    // and the key marked earlier remains for the next issue to settle.
    plat::Consulta::abrirJuntas(juntas);
    plat::PontoPausa("fiscal.retorno");
    // The company's lock given back right after the COMMIT, in its round trip.
    if (trava)
        trava->confirmarSoltando(t);
    else
        t.confirmar();
    TemposNFCe().gravacao = relogio.nsecsElapsed() / 1e6;
}

// Tells the cashier which notes can only be finished by the terminal that issued them. The list is
// emptied before the message is shown, so each entry is reported once.
void GerarNFCe::AvisarPendentesAlheios()
{
    if (m_alheios.isEmpty())
        return;
    QStringList linhas;
    for (const PendenteAlheio& p : std::as_const(m_alheios))
        linhas << QStringLiteral("Venda %1, NFC-e %2 (chave %3): terminal %4")
                      .arg(p.venda)
                      .arg(numeroDaChave(p.chave))
                      .arg(p.chave, p.terminal);
    m_alheios.clear();
    plat::MostrarMensagem(QStringLiteral("Atenção"),
                          QStringLiteral("NFC-e emitida em outro terminal e ainda não gravada na venda:\r\n") + linhas.join(QStringLiteral("\r\n"))
                              + QStringLiteral("\r\n\r\nSó o terminal que emitiu tem o arquivo da nota: ela é gravada na venda "
                                               "pela próxima emissão de NFC-e desse terminal."),
                          plat::Icone::Aviso);
}

// Wraps Emitir so that the notice about other terminals' notes is shown however it ends, an
// exception being raised again afterwards. By then Emitir's lock object is gone, so no terminal
// waits while the message is on the screen.
bool GerarNFCe::Autorizar(int venda, int empresa, bool em_contingencia)
{
    m_alheios.clear();
    bool ok = false;
    try {
        ok = Emitir(venda, empresa, em_contingencia);
    } catch (...) {
        AvisarPendentesAlheios();
        throw;
    }
    AvisarPendentesAlheios();
    return ok;
}

// Runs a normal issue that is told to stop once the pending keys are settled. The result is 1 when
// the sale has its note, -1 when a key is still pending, with the reason in mensagem, and 0 when
// the sale is free. An exception from the issue does not get out: the key left in the database
// decides between -1 and 0.
int GerarNFCe::ResolverPendente(int venda, int empresa)
{
    m_somenteResolver = true;
    // Reset on every way out, exceptions included; otherwise a later Autorizar on this object
    // would settle keys and issue nothing.
    const auto depois = qScopeGuard([this] { m_somenteResolver = false; });
    try {
        if (Autorizar(venda, empresa, false))
            return 1;
    } catch (const std::exception& e) {
        mensagem = QString::fromUtf8(e.what());
    }
    // A note denied, or refused at its resend, leaves no key behind: the sale has no NFC-e.
    if (notaPendente || !ChavesGravadas(venda).pendente.isEmpty())
        return -1;
    codigoRet = 0;
    mensagem.clear();
    return 0;
}

// The order is the guarantee: lock, settle old keys, draw the number, build, mark the key,
// transmit, write back, unlock, print. With the key committed before transmission, a lost answer
// can be looked up later. False is a refusal explained in mensagem, or the end of a run that only
// settles; rejections and failures before authorisation raise. True means that the note exists,
// even when its write-back failed.
bool GerarNFCe::Emitir(int venda, int empresa, bool em_contingencia)
{
    codigoRet = -1;
    mensagem.clear();
    notaPendente = false;
    m_propria = Propria();
    id_venda = venda;
    id_empresa = empresa;
    TTemposNFCe& tempos = TemposNFCe();
    tempos = TTemposNFCe();
    QElapsedTimer relogio;
    relogio.start();
    long long idas = m_conexao->idasEVoltas();

    AutorizarNFCe b;
    Venda v;
    TTravaSessao trava(*m_conexao, TipoTrava::EmissaoNFCe, id_empresa);
    plat::Consulta pendentes(m_conexao);
    CarregarDadosVenda(v, trava, pendentes);
    Preparar(b, v);
    tempos.carga = relogio.nsecsElapsed() / 1e6;
    tempos.idasCarga = m_conexao->idasEVoltas() - idas;
    relogio.restart();
    idas = m_conexao->idasEVoltas();

    if (!trava.tomada()) {
        // Another terminal held the lock: it is waited for, and the pending notes read again under it.
        if (!trava.tomar(esperaTrava)) {
            mensagem = QStringLiteral("Outro terminal está emitindo NFC-e desta empresa. Tente novamente.");
            return false;
        }
        pendentes.abrir();
    }
    const Reserva reserva = ResolverPendentes(b.NFCe(), b.serie_nfce, pendentes);
    const ChavesVenda& gravadas = reserva.gravadas;
    const QString& jaEmitida = gravadas.chave;
    if (!jaEmitida.isEmpty()) {
        // Finished above from a document an earlier attempt left: never issued twice.
        codigoRet = 0;
        mensagem = QStringLiteral("NFC-e já emitida para esta venda: ") + jaEmitida;
        if (m_propria.imprimir) {
            // Its answer was lost before its receipt: printed now, as any note authorised.
            trava.soltar();
            b.Imprimir();
        }
        b.Limpar();
        return true;
    }
    // Removes whatever settling left loaded, so that the new note starts from an empty component.
    b.Limpar();
    if (m_propria.denegada) {
        codigoRet = m_propria.denegada;
        mensagem = QStringLiteral("NFC-e denegada: %1 - %2").arg(m_propria.denegada).arg(m_propria.motivo);
        return false;
    }
    // The earlier document was refused when sent again and its key is already cleared. The refusal
    // is raised like one at a first send, and the next issue starts anew.
    if (!m_propria.recusa.isEmpty())
        throw plat::Erro(m_propria.recusa);
    if (!gravadas.pendente.isEmpty() && !gravadas.terminal.isEmpty() && gravadas.terminal != esteTerminal()) {
        // A second note would leave the first on no sale: the sale waits for the terminal that has it.
        m_alheios.removeIf([&](const PendenteAlheio& p) { return p.venda == id_venda; });
        // The sale was just taken out of m_alheios, so the notice shown by Autorizar does not
        // repeat what this message says.
        mensagem = QStringLiteral("A NFC-e desta venda (chave %1) está pendente no terminal %2, que tem o arquivo dela, e ainda "
                                  "não foi gravada na venda. Conclua o fechamento no terminal %2; nenhuma outra NFC-e foi emitida.")
                       .arg(gravadas.pendente, gravadas.terminal);
        return false;
    }
    if (!gravadas.pendente.isEmpty()) {
        // The note may exist (authorised, or signed offline here): another for the sale, online or
        // offline, could be a second.
        notaPendente = true;
        const QString motivo = m_propria.semSolucao.isEmpty() ? QStringLiteral("a SEFAZ não respondeu") : m_propria.semSolucao;
        if (chaveOffline(gravadas.pendente))
            mensagem = QStringLiteral("A NFC-e desta venda (chave %1), emitida em contingência neste terminal, não pôde ser "
                                      "gravada na venda agora: %2.\r\n\r\nA venda continua com essa chave pendente e nenhuma "
                                      "outra NFC-e foi emitida para ela. Feche a venda de novo: a nota será gravada nela.")
                           .arg(gravadas.pendente, motivo);
        else
            mensagem = QStringLiteral("A NFC-e desta venda (chave %1) não pôde ser resolvida agora: %2.\r\n\r\nA venda continua "
                                      "com essa chave pendente e nenhuma outra NFC-e foi emitida para ela, nem em contingência. "
                                      "Feche a venda de novo quando a SEFAZ responder: a nota será consultada e, se autorizada, "
                                      "a venda será concluída com ela.")
                           .arg(gravadas.pendente, motivo);
        return false;
    }
    // The sale has no note and nothing pending. A run that only settles ends here, before the
    // reserved number is used, and ResolverPendente turns this false into 0.
    if (m_somenteResolver)
        return false;
    b.numero_nfce = reserva.numero;
    tempos.reserva = relogio.nsecsElapsed() / 1e6;
    relogio.restart();
    const QString chave = b.Montar(em_contingencia);
    tempos.montagem = relogio.nsecsElapsed() / 1e6;
    relogio.restart();
    // From this point a crash leaves the key on the sale for the next issue to settle; before it,
    // the sale carries no trace of the attempt.
    MarcarPendente(chave);
    tempos.reserva += relogio.nsecsElapsed() / 1e6;
    tempos.idasReserva = m_conexao->idasEVoltas() - idas;

    try {
        b.Transmitir();
    } catch (...) {
        // A document the authority answered (a rejection), or one that never left the terminal,
        // gives its number back; one that may have reached the authority keeps it until resolved.
        if (em_contingencia || !b.Enviado() || b.AutoridadeRespondeu()) {
            try {
                // A failure to clear is swallowed so that the transmission's error is the one
                // raised. The key then stays, and the next issue settles it.
                LimparPendente(id_venda);
            } catch (...) {
            }
        }
        b.Limpar();
        throw;
    }

    NotaFiscal& nota = b.Nota();
    // An offline note has no answer to judge yet, so it goes straight to the write-back.
    if (!em_contingencia) {
        const int cStat = nota.cStat();
        if (denegada(cStat)) {
            GravarDenegada(id_venda, b.numero_nfce);
            trava.soltar();
            codigoRet = cStat;
            mensagem = QStringLiteral("NFC-e denegada: %1 - %2").arg(cStat).arg(nota.NFe().procNFe.xMotivo);
            b.Limpar();
            return false;
        }
        // Answered, but neither denied nor authorised: the number was not used, so the key is
        // cleared and the number can be drawn again.
        if (!nota.Confirmada()) {
            LimparPendente(id_venda);
            // Composed before b.Limpar(), because `nota` refers to a document held inside `b`.
            const QString motivo = QStringLiteral("NFC-e não autorizada: %1 - %2").arg(cStat).arg(nota.NFe().procNFe.xMotivo);
            b.Limpar();
            throw plat::Erro(motivo);
        }
    }

    bool gravada = true;
    idas = m_conexao->idasEVoltas();
    try {
        // The note exists by now, so a failure here is not a failed issue. It becomes a warning,
        // the receipt is still printed and the result is true; the key stays pending, and a later
        // issue writes the sale back from the stored document.
        GravarRetorno(id_venda, b.XML, &v, &trava, &b.Nota());
    } catch (const std::exception& e) {
        gravada = false;
        mensagem = QStringLiteral("NFC-e emitida, mas não gravada na venda: ") + QString::fromUtf8(e.what());
    }
    tempos.idasGravacao = m_conexao->idasEVoltas() - idas;
    // A successful write-back gave the lock back with its COMMIT. This covers one that failed, so
    // that neither the message nor the printer keeps the other terminals waiting.
    trava.soltar();
    if (!gravada)
        plat::MostrarMensagem(QStringLiteral("Atenção"), mensagem, plat::Icone::Aviso);

    relogio.restart();
    b.Imprimir();
    tempos.impressao = relogio.nsecsElapsed() / 1e6;
    codigoRet = b.codigoRetorno;
    // After a failed write-back, mensagem keeps that warning instead of being replaced by the
    // issue's own text.
    if (gravada)
        mensagem = b.Mensagem;
    b.Limpar();
    return true;
}

// ---- Operations on an NFC-e already issued ----------------------------------------------------

struct GerarNFCe::DadosOperacao {
    QDateTime DataHoraEmissao;
    QString ChaveAut;
    bool nfce_contingencia = false;
    bool nfce_contingencia_enviada = false;
    bool cancelada = false;

    // True for a note signed offline and not yet accepted by the authority. It decides which
    // folder has the file and whether a cancellation has to reach the authority at all.
    bool naoEnviada() const { return nfce_contingencia && !nfce_contingencia_enviada; }
    // The path depends on the stored issue date as well as the key, so both must be those that
    // GravarRetorno wrote.
    QString arquivo(const QString& pasta) const { return TNFCe::ArquivoDocumento(pasta, DataHoraEmissao, ChaveAut); }
};

// Clears the outcome of the object's previous operation. codigoRet starts at -1, so an early
// return reads as a failure; the state used only for issuing is not touched.
void GerarNFCe::Iniciar(int venda, int empresa)
{
    id_venda = venda;
    id_empresa = empresa;
    codigoRet = -1;
    mensagem.clear();
    aviso.clear();
    jaCancelada = false;
    ignorada = false;
}

// A sale counts as cancelled by its situation or by a cancellation protocol in ven_034, so one
// whose note alone was cancelled is recognised too. Null flags become false and a null key becomes
// empty; a missing sale raises.
GerarNFCe::DadosOperacao GerarNFCe::CarregarDadosCancelamento()
{
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral(R"(select v.ven_037, coalesce(v.ven_038, '') as chaveaut,
       coalesce(v.nfce_contingencia, false) as nfce_contingencia,
       coalesce(v.nfce_contingencia_enviada, false) as nfce_contingencia_enviada,
       (v.sit_001 = 2 or coalesce(v.ven_034, '') <> '') as cancelada
  from venda v
 where v.ven_001 = :VENDA and v.emp_001 = :EMPRESA)"));
    q.parametro(QStringLiteral("VENDA"), id_venda);
    q.parametro(QStringLiteral("EMPRESA"), id_empresa);
    q.abrir();
    if (q.vazia())
        throw plat::Erro(QStringLiteral("Venda %1 não encontrada.").arg(id_venda));
    DadosOperacao d;
    d.DataHoraEmissao = q.valor(QStringLiteral("ven_037")).toDateTime();
    d.ChaveAut = q.texto(QStringLiteral("chaveaut")).trimmed();
    d.nfce_contingencia = q.valor(QStringLiteral("nfce_contingencia")).toBool();
    d.nfce_contingencia_enviada = q.valor(QStringLiteral("nfce_contingencia_enviada")).toBool();
    d.cancelada = q.valor(QStringLiteral("cancelada")).toBool();
    return d;
}

// Requires exactly 44 digits. This also refuses a sale that never had an NFC-e, whose key is
// empty, before a file path is made from it.
bool GerarNFCe::ChaveValida(const DadosOperacao& d)
{
    static const QRegularExpression chave(QStringLiteral("^[0-9]{44}$"));
    if (chave.match(d.ChaveAut).hasMatch())
        return true;
    codigoRet = -1;
    mensagem = QStringLiteral("Chave de acesso inválida: ") + d.ChaveAut;
    return false;
}

// Reads the sale twice. The first read refuses a bad key without waiting for the lock; the second,
// made under it, is the one returned, because another terminal may have sent or cancelled the note
// meanwhile. False also covers a note already cancelled, which jaCancelada tells apart from a
// failure.
bool GerarNFCe::LerSobTrava(TTravaSessao& trava, DadosOperacao& d)
{
    if (!ChaveValida(CarregarDadosCancelamento()) || !TomarTrava(trava))
        return false;
    d = CarregarDadosCancelamento();
    if (!d.cancelada)
        return true;
    jaCancelada = true;
    mensagem = QStringLiteral("Este cupom já foi cancelado!");
    return false;
}

// The lock is the same one that Emitir takes, so for a given company a cancellation or an offline
// transmission does not overlap with the settling and sending of a new note.
bool GerarNFCe::TomarTrava(TTravaSessao& trava)
{
    if (trava.tomar(esperaTrava))
        return true;
    codigoRet = -1;
    mensagem = QStringLiteral("Outro terminal está emitindo NFC-e desta empresa. Tente novamente.");
    return false;
}

// `atribuicao` becomes part of the SQL text, so it must be a fixed string written in this class;
// data goes through :valor. That parameter is bound only when a value is given, since an
// assignment such as a flag set to true does not have it.
void GerarNFCe::GravarNaVenda(const QString& atribuicao, const QVariant& valor)
{
    plat::Transacao t(m_conexao);
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("update venda set ") + atribuicao + QStringLiteral(" where ven_001 = :v and emp_001 = :e"));
    if (valor.isValid())
        q.parametro(QStringLiteral("valor"), valor);
    q.parametro(QStringLiteral("v"), id_venda);
    q.parametro(QStringLiteral("e"), id_empresa);
    q.executar();
    t.confirmar();
}

// Sends the cancellation of the stored document and then records its protocol. Once the authority
// has accepted it the result is true whatever the database does: a failed write only fills
// `aviso`. False means that it was not accepted, with codigoRet and mensagem set by the
// transmission.
bool GerarNFCe::CancelarEvento(const DadosOperacao& d, const QString& justificativa)
{
    CancelarNFCe operacao;
    QString protocolo;
    if (!operacao.transmitir(d.arquivo(operacao.FVOZaNFe->Configuracoes().Arquivos().PathNFe), justificativa, codigoRet,
                             mensagem, protocolo))
        return false;
    try {
        // The counter stays: the number was used by the document now cancelled.
        GravarNaVenda(QStringLiteral("ven_034 = :valor"), protocolo);
    } catch (const std::exception& e) {
        aviso = QStringLiteral("NFC-e cancelada na SEFAZ, mas não gravada na venda: ") + QString::fromUtf8(e.what());
    }
    return true;
}

bool GerarNFCe::Cancelar(int venda, int empresa, const QString& justificativa)
{
    Iniciar(venda, empresa);
    TTravaSessao trava(*m_conexao, TipoTrava::EmissaoNFCe, id_empresa);
    DadosOperacao d;
    if (!LerSobTrava(trava, d))
        return false;
    return CancelarEvento(d, justificativa);
}

// Cancels the note and then has the caller undo the sale through `inativar`. The authority comes
// first, so a refused cancellation leaves the sale as it was. False can thus also mean that the
// note is cancelled and only `inativar` failed.
bool GerarNFCe::CancelarVenda(int venda, int empresa, const QString& justificativa, const std::function<bool()>& inativar)
{
    Iniciar(venda, empresa);
    TTravaSessao trava(*m_conexao, TipoTrava::EmissaoNFCe, id_empresa);
    DadosOperacao d;
    if (!LerSobTrava(trava, d))
        return false;
    if (d.naoEnviada()) {
        // Nothing reached the authority. The stored document is the only copy of a signed, printed
        // document whose number is used: it stays for the number's voiding.
        const QString arquivo = d.arquivo(TNFCe::PastaContingencia());
        // Runs while the lock is held, so that no other operation under it can transmit the
        // document while its sale is being undone.
        if (!inativar())
            return false;
        codigoRet = 0;
        aviso = QStringLiteral("NFC-e em contingência não transmitida. O arquivo foi mantido em: ") + arquivo;
        return true;
    }
    if (!CancelarEvento(d, justificativa))
        return false;
    // The authority's part is finished, so the other terminals need not wait while the caller
    // undoes the sale.
    trava.soltar();
    return inativar();
}

// Prints again from the stored document, without the lock, as it writes nothing to the sale. A
// cancelled sale is not refused. An offline note not yet sent is looked for in the contingency
// folder, any other in the folder of issued notes.
bool GerarNFCe::Imprimir(int venda, int empresa, bool imprimir_pdf, const QString& caminho_pdf)
{
    Iniciar(venda, empresa);
    ImprimirNFCe operacao;
    const DadosOperacao d = CarregarDadosCancelamento();
    if (!ChaveValida(d))
        return false;
    const QString pasta = d.naoEnviada() ? operacao.FVOZaNFe->path_contingencia
                                         : operacao.FVOZaNFe->Configuracoes().Arquivos().PathNFe;
    return operacao.imprimir(d.arquivo(pasta), imprimir_pdf, caminho_pdf, codigoRet, mensagem);
}

// Asks the authority to void a range of numbers of the current company; no sale takes part, hence
// the 0. True only means that the request ran without an exception: the authority's verdict is in
// codigoRet and mensagem, which the caller has to look at. Errors come back as false, and the
// company's counter is not changed.
bool GerarNFCe::Inutilizar(const QString& justificativa, int ano, int modelo, int serie, int numero_inicial, int numero_final)
{
    Iniciar(0, Projeto.iEmp);
    try {
        InutilizarNFCe operacao;
        plat::Consulta q(m_conexao);
        q.definirSQL(QStringLiteral("select EMP_004 from empresas where emp_001 = :e"));
        q.parametro(QStringLiteral("e"), id_empresa);
        q.abrir();
        const QString cnpj = q.vazia() ? QString() : q.texto(QStringLiteral("emp_004"));
        operacao.Inutilizar(cnpj, justificativa, ano, modelo, serie, numero_inicial, numero_final);
        codigoRet = operacao.FVOZaNFe->WebServices().Inutilizacao().cStat;
        mensagem = operacao.FVOZaNFe->WebServices().Inutilizacao().xMotivo;
        return true;
    } catch (const std::exception& e) {
        codigoRet = -1;
        mensagem = QString::fromUtf8(e.what());
        return false;
    }
}

// Sends a note issued offline, under the company's lock. One that was already sent or cancelled
// counts as success with `ignorada` set, so a caller can tell that nothing was transmitted this
// time.
bool GerarNFCe::TransmitirContingencia(int venda, int empresa)
{
    Iniciar(venda, empresa);
    TransmitirContingenciaNFCe operacao;
    TTravaSessao trava(*m_conexao, TipoTrava::EmissaoNFCe, id_empresa);
    DadosOperacao d;
    // LerSobTrava also gives false for a cancelled sale. Only that case goes on, to be reported as
    // ignored; a bad key or a lock not obtained ends here with its message.
    if (!LerSobTrava(trava, d) && !jaCancelada)
        return false;
    if (jaCancelada || !d.naoEnviada()) {
        jaCancelada = false;
        mensagem.clear();
        // Sent by another terminal, or cancelled there, while this one waited.
        ignorada = true;
        codigoRet = 0;
        return true;
    }
    const QString arquivo = d.arquivo(operacao.FVOZaNFe->path_contingencia);
    if (!operacao.transmitir(arquivo, codigoRet, mensagem))
        return false;
    // Recorded before the file is removed: if this write raises, the sale still counts as not sent
    // and its document is still in the folder where the next attempt looks for it.
    GravarNaVenda(QStringLiteral("nfce_contingencia_enviada = true"));
    QFile::remove(arquivo);
    return true;
}
