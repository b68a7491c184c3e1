/*
 * Reads a supplier's NF-e into memory, matches its supplier, carrier and lines with the registers,
 * creates what is missing and posts the incoming note. CarregarArquivo or CarregarBytes fills the
 * cds datasets, which the other methods then read and change. CadastrosPendentes looks up the
 * supplier before the lines, because supplier codes can be matched only once the supplier is
 * known. ImportaFornecedorTransportador and ImportaProdutos insert the missing registers and put
 * their keys back into the datasets, and GravarNota comes last, storing those keys with the note.
 * The look-ups share a TCacheCadastros, so a code is asked of the database once per cache.
 */
#include "ImportacaoNFeEntrada.h"

#include "Projeto.h"
#include "RotinasBanco.h"

#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovConversao.h>
#include <vovConversaoNFe.h>
#include <vovNFe.h>

#include <Arquivos.h>
#include <Sql.h>
#include <TextoAnsi.h>

#include <QFileInfo>
#include <QSet>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>

using plat::Decimal;

namespace nfentrada {

namespace {

Decimal deDouble(double v)
{
    return Decimal::deTexto(QString::number(v, 'f', 10));
}

// Turns a tax code's text into its number if it is in the accepted list: "00" gives 0 and "60"
// gives 60. Text that is no number, or a number outside the list, gives `padrao`.
int numeroDe(const QString& codigo, std::initializer_list<int> aceitos, int padrao = 0)
{
    bool ok = false;
    const int n = codigo.toInt(&ok);
    if (!ok)
        return padrao;
    for (int a : aceitos)
        if (a == n)
            return n;
    return padrao;
}

// A text array literal for a bound parameter: each element quoted, its quotes and backslashes escaped.
QString arrayTexto(const QStringList& valores)
{
    // Backslashes are doubled before the quotes are escaped; in the other order the backslash put
    // before a quote would be doubled too and the quote would end the element early. The text a"b
    // becomes "a\"b". An empty list gives {}, which matches no row under = any(...).
    QStringList partes;
    for (QString v : valores) {
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        partes << QLatin1Char('"') + v + QLatin1Char('"');
    }
    return QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The length alone decides: 8 and 13 characters pass, 7 and 14 do not. Matching and registering
// both use this test, so a line is registered under an EAN only if it could also be found by it.
bool eanUtil(const QString& ean)
{
    return ean.size() >= 8 && ean.size() <= 13;
}

// An absent value becomes a null that still carries the integer type, so that it is bound as an
// SQL NULL and not as 0.
QVariant nulo(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int));
}

// Stores an empty text as NULL; the columns written through it therefore do not tell an absent
// text from an empty one.
QVariant textoOuNulo(const QString& t)
{
    return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t);
}

// A text of the supplier's file as it goes into the datasets, and from them into the registers: its
// control characters made blanks (the NF-e's own text type holds none; a CR LF from a supplier in a
// product's name would split the scale files' records and start a line of his choosing there) and cut
// to its column. "<" and ">" stay: the receipts print register texts as text.
QString doArquivo(const QString& texto, int tamanho = -1)
{
    const QString t = plat::SemCaracteresControle(texto);
    // The default of -1 keeps the whole text, for fields that are cut only when they are written
    // or not at all.
    return tamanho < 0 ? t : Cortar(t, tamanho);
}

// Elements are recognised by this namespace and their local name, so the prefix a supplier's
// program chose does not matter.
constexpr char kNamespaceNFe[] = "http://www.portalfiscal.inf.br/nfe";

// Lets a unique_ptr own the libxml2 tree, which is then freed on each way out of the check, the
// exceptions included.
struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// A null node gives false, as does an element without a namespace. Names are compared exactly,
// capitals included.
bool elementoNFe(const xmlNode* n, const char* nome)
{
    return n && n->type == XML_ELEMENT_NODE && qstrcmp(reinterpret_cast<const char*>(n->name), nome) == 0 && n->ns &&
           n->ns->href && qstrcmp(reinterpret_cast<const char*>(n->ns->href), kNamespaceNFe) == 0;
}

// Looks at direct children only and gives the first match. A null parent gives null, so calls can
// be nested without testing each level.
const xmlNode* filhoNFe(const xmlNode* pai, const char* nome)
{
    for (const xmlNode* f = pai ? pai->children : nullptr; f; f = f->next)
        if (elementoNFe(f, nome))
            return f;
    return nullptr;
}

// Only a supplier's NF-e is an incoming invoice: the reader below takes any NF-e-shaped element
// wherever it stands (a consumer's NFC-e, the NF-e inside a request envelope), so the document's
// root and model are checked on its tree first. The text is the one the reader reads.
void VerificarNFeFornecedor(const QString& texto)
{
    // The text is already decoded, so it is encoded again as UTF-8 and the parser is told so; an
    // encoding named in the file's XML declaration would no longer fit these bytes.
    const QByteArray utf8 = texto.toUtf8();
    xmlInitParser();
    // No network and no entity substitution: the file is data.
    const std::unique_ptr<xmlDoc, LiberaDoc> doc(xmlReadMemory(utf8.constData(), int(utf8.size()), nullptr, "UTF-8",
                                                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const xmlNode* raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!raiz)
        throw plat::Erro(QStringLiteral("O arquivo não é um XML válido."));
    // Two roots are accepted: a bare NFe, or nfeProc with an NFe directly under it. With any other
    // root nfe is null, the chain below gives null as well, and the call ends in the last
    // exception.
    const xmlNode* nfe = elementoNFe(raiz, "NFe") ? raiz : elementoNFe(raiz, "nfeProc") ? filhoNFe(raiz, "NFe") : nullptr;
    const xmlNode* mod = filhoNFe(filhoNFe(filhoNFe(nfe, "infNFe"), "ide"), "mod");
    QString modelo;
    if (mod) {
        // libxml2 allocates this text for the caller; it is copied into the QString before it is
        // freed.
        xmlChar* conteudo = xmlNodeGetContent(mod);
        modelo = QString::fromUtf8(reinterpret_cast<const char*>(conteudo)).trimmed();
        xmlFree(conteudo);
    }
    if (modelo == QLatin1String("55"))
        return;
    if (modelo == QLatin1String("65"))
        throw plat::Erro(QStringLiteral("O arquivo é uma NFC-e (modelo 65), não uma NF-e de fornecedor."));
    throw plat::Erro(QStringLiteral("O arquivo não é uma NF-e: %1.").arg(QString::fromUtf8(reinterpret_cast<const char*>(raiz->name))));
}

}  // namespace

// A shorter text comes back whole. The length counts QString's UTF-16 units, not bytes, so an
// accented letter such as "ã" in its composed form counts as one.
QString Cortar(const QString& texto, int tamanho)
{
    return texto.left(tamanho);
}

// Thrown by GravarNota when the note is found under the supplier's row lock, before anything is
// inserted. Having its own type lets a caller tell it from other errors.
ENotaDuplicada::ENotaDuplicada() : plat::Erro(QStringLiteral("Esta nota já foi cadastrada!")) {}

// Thrown by GravarNota when the note has instalments but neither the caller nor the settings give
// an account for them. It comes before the first insert.
ESemContaPagar::ESemContaPagar()
    : plat::Erro(QStringLiteral("Não foi definida nas configurações a conta padrão para lançamento das contas a pagar; a nota "
                                "não foi importada."))
{
}

// The company's option is read once here and holds for this object's life; a change in the
// register is seen only by a new object. A missing company row counts as false. CarregarNFe and
// CustoUnitario depend on this option.
TImportacaoNFeEntrada::TImportacaoNFeEntrada(int usuario, plat::Conexao* conexao)
    : id_usuario_nota(usuario), m_conexao(plat::Conexao::ouPrincipal(conexao))
{
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("select coalesce(inserir_custos_impostos_importacao_nfe, false) from empresas where emp_001 = :emp"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    inserir_custos_impostos_importacao_nfe = !q.vazia() && plat::VariantLogico(q.valor(0));
}

void TImportacaoNFeEntrada::CarregarArquivo(const QString& caminho)
{
    // The previous note is dropped before the file is even looked for, so after any failure the
    // datasets are empty and carregada is false, and the old note cannot be taken for the new one.
    carregada = false;
    cdsNotaEntrada = {};
    cdsNotaEntradaItem.clear();
    cdsDocRef.clear();
    cdsDuplicata.clear();
    const QFileInfo info(caminho);
    if (!info.exists() || !info.isFile())
        throw plat::Erro(QStringLiteral("Arquivo não encontrado: %1").arg(caminho));
    QString erro;
    // Reading stops being an option beyond the size limit: the limit is handed to the reader, and
    // a refusal comes back as an empty optional with its reason in `erro`.
    const std::optional<QByteArray> xml = plat::LerArquivoAte(caminho, kTamanhoMaximoXML, &erro);
    if (!xml)
        throw plat::Erro(QStringLiteral("Não foi possível ler o arquivo: %1").arg(erro));
    CarregarBytes(*xml);
}

void TImportacaoNFeEntrada::CarregarBytes(const QByteArray& xml)
{
    // Cleared here as well, since this method can be called directly with bytes that never were a
    // file.
    carregada = false;
    cdsNotaEntrada = {};
    cdsNotaEntradaItem.clear();
    cdsDocRef.clear();
    cdsDuplicata.clear();
    if (xml.trimmed().isEmpty())
        throw plat::Erro(QStringLiteral("O arquivo está vazio."));
    // Checked again for callers that bring the bytes themselves; exactly the maximum is still
    // accepted.
    if (xml.size() > kTamanhoMaximoXML)
        throw plat::Erro(QStringLiteral("O arquivo tem mais de 10 MiB."));
    // Looked for in the bytes, before they are decoded or parsed. The upper-cased copy also finds
    // the declaration written in small letters.
    if (xml.contains("<!DOCTYPE") || xml.toUpper().contains("<!DOCTYPE") || xml.contains("<!ENTITY"))
        throw plat::Erro(QStringLiteral("O arquivo traz uma declaração de tipo de documento (DOCTYPE), que não é aceita."));
    // One decoded text serves both the check and the reader below, so the two cannot disagree over
    // the file's encoding.
    const QString texto = TNotasFiscais::TextoDosBytes(xml);
    VerificarNFeFornecedor(texto);
    TVOZaNFe componente;
    TNotasFiscais& notas = componente.NotasFiscais();
    notas.Clear();
    // Only the first document is kept: the rest of a file of many is not read.
    if (!notas.LoadFromString(texto, false, 1) || notas.Count() == 0)
        throw plat::Erro(QStringLiteral("O arquivo não contém uma NF-e."));
    // Read into a copy first: the form's datasets change only when the whole read succeeded.
    TImportacaoNFeEntrada nova(*this);
    // CarregarNFe may throw halfway, for instance on a zero quantity. Only `nova` is then half
    // filled, and this object stays as cleared above.
    nova.CarregarNFe(notas.Items(0)->NFe());
    *this = nova;
    // Must follow the assignment: the copy was taken while the flag was false and would put that
    // value back.
    carregada = true;
}

// Copies the parsed document into the header, line, reference and instalment datasets, without
// touching the database. Texts pass through doArquivo, mostly with the width of their column. Keys
// of registers are not set here; they come from the Verifica methods. Lines start as unmatched
// products.
void TImportacaoNFeEntrada::CarregarNFe(const TNFe& nfe)
{
    cdsNotaEntrada = {};
    cdsNotaEntradaItem.clear();
    cdsDocRef.clear();
    cdsDuplicata.clear();
    TNotaImportada& n = cdsNotaEntrada;
    const auto& tot = nfe.Total.ICMSTot;
    const auto& emitente = nfe.Emit;
    n.cnpj_destinatario = doArquivo(nfe.Dest.CNPJCPF);
    n.numero = nfe.Ide.nNF;
    n.serie = nfe.Ide.serie;
    // The Id attribute is "NFe" followed by the 44 digits of the access key; skipping three
    // characters leaves the key alone.
    n.chave_autorizacao = doArquivo(nfe.infNFe.ID.mid(3, 44), 50);
    n.natureza_operacao = doArquivo(nfe.Ide.natOp, 500);
    n.data_emissao = nfe.Ide.dEmi;
    n.valor_icms = tot.vICMS;
    n.valor_base_icms_sub = tot.vBCST;
    n.valor_icms_sub = tot.vST;
    n.valor_produtos = tot.vProd;
    n.valor_frete = tot.vFrete;
    n.valor_seguro = tot.vSeg;
    n.valor_desconto = tot.vDesc;
    n.valor_ipi = tot.vIPI;
    n.valor_pis = tot.vPIS;
    n.valor_cofins = tot.vCOFINS;
    n.valor_despesas = tot.vOutro;
    n.valor_total = tot.vNF;
    n.valor_base_icms = tot.vBC;
    n.info_complementar = doArquivo(nfe.InfAdic.infCpl);
    n.fornecedor_ie = doArquivo(emitente.IE, 50);
    n.fornecedor_razao = doArquivo(emitente.xNome, 100);
    n.fornecedor_nome_fantasia = doArquivo(emitente.xFant, 100);
    n.fornecedor_cnpj = doArquivo(emitente.CNPJCPF, 50);
    n.fornecedor_telefone = doArquivo(emitente.EnderEmit.fone, 50);
    // The postal code travels as a number: its leading zeros come back here.
    n.fornecedor_cep = emitente.EnderEmit.CEP > 0 ? QString::number(emitente.EnderEmit.CEP).rightJustified(8, QLatin1Char('0')) : QString();
    n.fornecedor_logradouro = doArquivo(emitente.EnderEmit.xLgr, 100);
    n.fornecedor_end_numero = doArquivo(emitente.EnderEmit.nro);
    n.fornecedor_end_complemento = doArquivo(emitente.EnderEmit.xCpl, 50);
    n.fornecedor_bairro = doArquivo(emitente.EnderEmit.xBairro, 50);
    n.fornecedor_cod_ibge = emitente.EnderEmit.cMun;
    n.fornecedor_cidade = doArquivo(emitente.EnderEmit.xMun, 50);
    n.fornecedor_uf = doArquivo(emitente.EnderEmit.UF, 2);
    const auto& t = nfe.Transp.Transporta;
    // Without a CNPJ or CPF the carrier is treated as not given and its fields stay empty.
    // CadastrosPendentes and ImportaFornecedorTransportador take an empty transportador_cnpj to
    // mean that there is no carrier to register.
    if (!t.CNPJCPF.isEmpty()) {
        n.transportador_ie = doArquivo(t.IE, 50);
        n.transportador_razao = doArquivo(t.xNome, 100);
        n.transportador_cnpj = doArquivo(t.CNPJCPF, 50);
        n.transportador_endereco = doArquivo(t.xEnder, 50);
        n.transportador_cidade = doArquivo(t.xMun, 50);
        n.transportador_uf = doArquivo(t.UF, 2);
    }
    // The header has room for one group of volumes, so the first is taken and further ones are not
    // read. Without any group the fields keep their defaults, and weights or quantities without a
    // value are stored as NULL.
    if (nfe.Transp.Vol.Count() > 0) {
        const auto& v = *nfe.Transp.Vol.Items(0);
        n.transp_quantidade_volumes = v.qVol;
        n.transp_especie = doArquivo(v.esp, 50);
        n.transp_marca = doArquivo(v.marca, 50);
        n.transp_numero_volumes = doArquivo(v.nVol, 50);
        n.transp_peso_liquido = v.pesoL;
        n.transp_peso_bruto = v.pesoB;
    }
    // The enum is turned into its NF-e code and then into a number, so that the stored value does
    // not depend on the enum's own order.
    n.transp_modalidade = ModalidadeFreteToStr(nfe.Transp.modFrete).toInt();
    n.numero_fatura = doArquivo(nfe.Cobr.Fat.nFat, 50);
    n.tipo_pagamento = IndicadorPagamentoToStr(nfe.Ide.indPag).toInt();
    // The header's CFOP is that of the first line; a note with mixed CFOPs keeps the others on the
    // lines only.
    if (nfe.Det.Count() > 0)
        n.cfop = doArquivo(nfe.Det.Items(0)->Prod.CFOP, 4);

    // An issuer under the normal regime states a CST, the other regimes a CSOSN. Each line fills
    // just the one that applies and leaves the other at its default.
    const bool normal = emitente.CRT == crtRegimeNormal;
    for (qsizetype k = 0; k < nfe.Det.Count(); ++k) {
        const TDetCollectionItem& d = *nfe.Det.Items(k);
        const TProd& p = d.Prod;
        TItemImportado i;
        i.item = p.nItem;
        i.codigo = doArquivo(p.cProd, 50);
        i.codigo_ean = doArquivo(p.cEAN, 50);
        i.descricao = doArquivo(p.xProd, 100);
        i.ncm = doArquivo(p.NCM);
        i.cfop = doArquivo(p.CFOP, 4);
        i.unidade = doArquivo(p.uCom, 3);
        i.quantidade = p.qCom;
        // The unit value arrives as a double, so it goes through deDouble before any arithmetic.
        i.valor_unitario = deDouble(p.vUnCom);
        i.valor_despesas = p.vOutro;
        i.valor_frete = p.vFrete;
        i.valor_seguro = p.vSeg;
        i.valor_desconto = p.vDesc;
        i.cest = doArquivo(p.CEST);
        i.complemento_descricao = doArquivo(d.infAdProd, 100);
        // Products of 100.00 with a discount of 10.00 and other expenses of 5.00 give 95.00.
        // Freight, insurance and taxes are not in this figure; they keep their own fields.
        i.valor_total = p.vProd - p.vDesc + p.vOutro;
        const TICMS& icms = d.Imposto.ICMS;
        i.icms_origem = OrigemMercadoriaToStr(icms.orig).toInt();
        i.icms_aliq = icms.pICMS;
        i.valor_icms = icms.vICMS;
        i.valor_base_icms = icms.vBC;
        i.mvast = icms.pMVAST;
        i.valor_base_icms_sub = icms.vBCST;
        i.icms_aliq_sub = icms.pICMSST;
        i.valor_icms_sub = icms.vICMSST;
        i.icms_aliq_reducao = icms.pRedBC;
        i.valor_base_pis_cofins = d.Imposto.PIS.vBC;
        i.pis_aliq = d.Imposto.PIS.pPIS;
        i.valor_pis = d.Imposto.PIS.vPIS;
        i.cofins_aliq = d.Imposto.COFINS.pCOFINS;
        i.valor_cofins = d.Imposto.COFINS.vCOFINS;
        i.valor_base_ipi = d.Imposto.IPI.vBC;
        i.ipi_aliq = d.Imposto.IPI.pIPI;
        i.valor_ipi = d.Imposto.IPI.vIPI;
        // Margin zero and a sale value equal to the unit value agree with each other; resolver
        // replaces both once the line finds its register.
        i.margem = Decimal();
        i.valor_venda = i.valor_unitario;
        i.flag_encontrado = false;
        // "M" sends the line to the products (materiais), "C" to the raw materials (composicao).
        // The file cannot tell them apart, so a line starts as "M" until DefinirTipoItem changes
        // it.
        i.tipo_item = QStringLiteral("M");
        if (normal)
            i.cst_icms = numeroDe(CSTIcmsToStr(icms.CST), {0, 10, 20, 30, 40, 41, 45, 50, 51, 60, 70, 80, 81, 90});
        else
            i.csosn = icms.CSOSN == csosnVazio
                          ? 101
                          : numeroDe(CSOSNIcmsToStr(icms.CSOSN), {101, 102, 103, 201, 202, 203, 300, 400, 500, 900}, 101);
        // PIS and COFINS share one list of codes. A code outside it is kept as 0.
        static const std::initializer_list<int> cstsPis = {1,  2,  3,  4,  5,  6,  7,  8,  9,  49, 50, 51, 52, 53, 54, 55, 56,
                                                           60, 61, 62, 63, 64, 65, 66, 67, 70, 71, 72, 73, 74, 75, 98, 99};
        i.cst_pis = numeroDe(CstPisToStr(d.Imposto.PIS.CST), cstsPis);
        i.cst_cofins = numeroDe(CstCofinsToStr(d.Imposto.COFINS.CST), cstsPis);
        // The unit cost with the taxes divides by the quantity.
        if (inserir_custos_impostos_importacao_nfe && i.quantidade.ehZero())
            throw plat::Erro(QStringLiteral("O item %1 da nota tem quantidade zero!").arg(k + 1));
        cdsNotaEntradaItem << i;
    }
    for (qsizetype k = 0; k < nfe.Ide.NFref.Count(); ++k) {
        const TNFrefCollectionItem& r = *nfe.Ide.NFref.Items(k);
        TDocRefImportado d;
        // A reference is kept as an NF-e when it has a key, else as an ECF coupon when both the
        // machine and the coupon number are given. Other kinds of reference are passed over.
        if (!r.refNFe.trimmed().isEmpty()) {
            d.tipo_doc = QStringLiteral("NFE");
            d.chave_nfe = doArquivo(r.refNFe, 100);
        } else if (!r.RefECF.nECF.isEmpty() && !r.RefECF.nCOO.isEmpty()) {
            d.tipo_doc = QStringLiteral("ECF");
            // A number that does not parse becomes 0, since toInt is called without its success
            // flag.
            d.numero_ecf = r.RefECF.nECF.toInt();
            d.numero_cupom_ecf = r.RefECF.nCOO.toInt();
        } else {
            continue;
        }
        cdsDocRef << d;
    }
    // These instalments decide in GravarNota whether an account for the payables is required; a
    // note without any can be saved without one.
    for (qsizetype k = 0; k < nfe.Cobr.Dup.Count(); ++k) {
        const TDupCollectionItem& d = *nfe.Cobr.Dup.Items(k);
        cdsDuplicata << TDuplicataImportada{doArquivo(d.nDup, 50), d.dVenc.date(), d.vDup};
    }
}

// Looks up the note's supplier and carrier by CNPJ in the same register, fornecedor, within the
// current company. Both keys are assigned on each call, so a key found earlier is cleared when the
// register no longer matches.
void TImportacaoNFeEntrada::VerificaFornecedorTransportador()
{
    const auto buscar = [this](const QString& cnpj) -> std::optional<int> {
        // No query is made for a blank CNPJ, which is the usual case of a note without a carrier.
        if (cnpj.trimmed().isEmpty())
            return std::nullopt;
        plat::Consulta q(m_conexao);
        // Compared by digits on both sides: a CNPJ registered with punctuation still matches.
        q.definirSQL(QStringLiteral(
            "select id_fornecedor from fornecedor where id_empresa = :emp and coalesce(cnpj, '') <> '' and "
            "regexp_replace(cnpj, '\\D', '', 'g') = regexp_replace(:cnpj, '\\D', '', 'g') order by id_fornecedor limit 1"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("cnpj"), cnpj);
        q.abrir();
        if (q.vazia())
            return std::nullopt;
        // When several rows share the CNPJ, the query's order and limit give the lowest
        // id_fornecedor, so repeated look-ups agree.
        return q.inteiro(QStringLiteral("id_fornecedor"));
    };
    cdsNotaEntrada.id_fornecedor_interno = buscar(cdsNotaEntrada.fornecedor_cnpj);
    cdsNotaEntrada.id_transportador_interno = buscar(cdsNotaEntrada.transportador_cnpj);
}

namespace {

// Fills the cache for the codes it does not know yet, one statement per register.
void lerProdutos(plat::Conexao* c, TCacheCadastros& cache, const QStringList& codigos)
{
    // Codes that are empty, already in the cache or repeated in the list are left out. A code
    // cached as "not found" counts as known and is not asked again; the cache must therefore be
    // told of products created later, as ImportaProdutos does.
    QStringList faltam;
    QSet<QString> vistos;
    for (const QString& s : codigos) {
        if (!s.isEmpty() && !cache.produtos.contains(s) && !vistos.contains(s)) {
            vistos.insert(s);
            faltam << s;
        }
    }
    if (faltam.isEmpty())
        return;
    // Each code is first entered as not found, and the rows read below overwrite those that exist.
    // What stays empty is the remembered miss.
    for (const QString& s : faltam)
        cache.produtos.insert(s, std::nullopt);
    plat::Consulta q(c);
    // distinct on keeps the first row of each mat_004 in the given order, so of two products with
    // one code the lower mat_001 wins. A null mat_018 reads as margin 0.
    q.definirSQL(QStringLiteral("select distinct on (mat_004) mat_004, mat_001, mat_003, coalesce(mat_018, 0) as mat_018 "
                                "from materiais where emp_001 = :emp and mat_004 = any(cast(:codigos as text[])) order by mat_004, mat_001"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("codigos"), arrayTexto(faltam));
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo())
        cache.produtos.insert(q.texto(QStringLiteral("mat_004")),
                              TCacheCadastros::Registro{q.inteiro(QStringLiteral("mat_001")), q.texto(QStringLiteral("mat_003")),
                                                        q.decimal(QStringLiteral("mat_018"))});
}

void lerComposicoes(plat::Conexao* c, TCacheCadastros& cache, const QStringList& codigos)
{
    // Works as lerProdutos does, misses included, on the raw materials' own part of the cache: the
    // same code may stand in both registers.
    QStringList faltam;
    QSet<QString> vistos;
    for (const QString& s : codigos) {
        if (!s.isEmpty() && !cache.composicoes.contains(s) && !vistos.contains(s)) {
            vistos.insert(s);
            faltam << s;
        }
    }
    if (faltam.isEmpty())
        return;
    for (const QString& s : faltam)
        cache.composicoes.insert(s, std::nullopt);
    plat::Consulta q(c);
    q.definirSQL(QStringLiteral("select distinct on (codigo_ref) codigo_ref, id_composicao, descricao from composicao "
                                "where id_empresa = :emp and codigo_ref = any(cast(:codigos as text[])) order by codigo_ref, id_composicao"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("codigos"), arrayTexto(faltam));
    q.abrir();
    // This register is read without a margin, so the entry carries zero, and a matched raw
    // material gets its unit value as sale value.
    for (q.primeiro(); !q.fim(); q.proximo())
        cache.composicoes.insert(q.texto(QStringLiteral("codigo_ref")),
                                 TCacheCadastros::Registro{q.inteiro(QStringLiteral("id_composicao")),
                                                           q.texto(QStringLiteral("descricao")), Decimal()});
}

void lerCodigosFornecedor(plat::Conexao* c, TCacheCadastros& cache, int fornecedor, const QStringList& codigos)
{
    // Supplier codes mean something only together with their supplier. A cache filled for another
    // one is emptied first, misses included; products and raw materials stay.
    if (cache.fornecedor_codigos != fornecedor) {
        cache.codigos_fornecedor.clear();
        cache.fornecedor_codigos = fornecedor;
    }
    QStringList faltam;
    QSet<QString> vistos;
    for (const QString& s : codigos) {
        if (!cache.codigos_fornecedor.contains(s) && !vistos.contains(s)) {
            vistos.insert(s);
            faltam << s;
        }
    }
    if (faltam.isEmpty())
        return;
    for (const QString& s : faltam)
        cache.codigos_fornecedor.insert(s, std::nullopt);
    plat::Consulta q(c);
    // Gives the product's code (mat_004), not its key, so the result still has to go through the
    // products part of the cache. If one supplier code points to several products, the lowest
    // mat_001 is taken.
    q.definirSQL(QStringLiteral(
        "select distinct on (mf.codigo_fornecedor) mf.codigo_fornecedor, m.mat_004 from materiais_fornecedor mf "
        "join materiais m on m.mat_001 = mf.id_material and m.emp_001 = mf.id_empresa "
        "where mf.id_empresa = :emp and mf.id_fornecedor = :fornecedor and mf.codigo_fornecedor = any(cast(:codigos as text[])) "
        "order by mf.codigo_fornecedor, m.mat_001"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("fornecedor"), fornecedor);
    q.parametro(QStringLiteral("codigos"), arrayTexto(faltam));
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo())
        cache.codigos_fornecedor.insert(q.texto(QStringLiteral("codigo_fornecedor")), q.texto(QStringLiteral("mat_004")));
}

}  // namespace

// Matches the lines in two passes: the first gathers the codes of all lines concerned and reads
// them in a few statements, the second resolves each line from the cache. With `ignora_preenchido`
// the lines already matched are left as they are, with any margin or price typed on them; without
// it they are matched anew.
void TImportacaoNFeEntrada::VerificaProdutos(bool ignora_preenchido, TCacheCadastros* cacheDado)
{
    TCacheCadastros local;
    // With a caller's cache, earlier reads and registers not yet written are seen; without one,
    // everything is read afresh.
    TCacheCadastros& cache = cacheDado ? *cacheDado : local;
    QStringList eansProdutos, eansComposicoes, codigosFornecedor;
    for (const TItemImportado& i : cdsNotaEntradaItem) {
        if (ignora_preenchido && i.flag_encontrado)
            continue;
        // The same EAN is looked up in one register or the other according to the line's type.
        if (eanUtil(i.codigo_ean))
            (i.tipo_item == QLatin1String("M") ? eansProdutos : eansComposicoes) << i.codigo_ean;
        if (i.tipo_item == QLatin1String("M"))
            codigosFornecedor << i.codigo;
    }
    lerProdutos(m_conexao, cache, eansProdutos);
    lerComposicoes(m_conexao, cache, eansComposicoes);
    const std::optional<int> fornecedor = cdsNotaEntrada.id_fornecedor_interno;
    // Two steps that cannot be swapped: the supplier codes give product codes, and those products
    // are then read together. Without the second read, resolver would query them line by line.
    if (fornecedor) {
        lerCodigosFornecedor(m_conexao, cache, *fornecedor, codigosFornecedor);
        QStringList viaFornecedor;
        for (const QString& s : codigosFornecedor)
            if (const auto v = cache.codigos_fornecedor.value(s))
                viaFornecedor << *v;
        lerProdutos(m_conexao, cache, viaFornecedor);
    }
    for (TItemImportado& i : cdsNotaEntradaItem) {
        if (ignora_preenchido && i.flag_encontrado)
            continue;
        casar(i, fornecedor, cache);
    }
}

// Finds the line's internal code in the cache, which VerificaProdutos must have filled for it. The
// EAN comes first; the supplier's code is tried only if the EAN gave nothing, and only for
// products of a known supplier. So a line whose EAN is registered keeps that product even if its
// supplier code points elsewhere.
void TImportacaoNFeEntrada::casar(TItemImportado& i, const std::optional<int>& fornecedor, TCacheCadastros& cache)
{
    const bool produto = i.tipo_item == QLatin1String("M");
    QString codigo;
    if (eanUtil(i.codigo_ean)) {
        const auto r = produto ? cache.produtos.value(i.codigo_ean) : cache.composicoes.value(i.codigo_ean);
        if (r)
            codigo = i.codigo_ean;
    }
    if (codigo.isEmpty() && produto && fornecedor) {
        if (const auto v = cache.codigos_fornecedor.value(i.codigo))
            codigo = *v;
    }
    // Lowered so that the register's margin is applied; a raised flag would make aplicarMargem
    // return without doing anything.
    CalculandoMargemValorVenda = false;
    // Called with an empty code too, which clears whatever match the line had.
    resolver(i, codigo, cache);
}

// The one place where a line is tied to a register or released from it. A found code sets the
// code, description, key, flag, margin and sale value together; an empty or unknown code clears
// the first four and leaves margin and sale value alone.
void TImportacaoNFeEntrada::resolver(TItemImportado& i, const QString& codigo, TCacheCadastros& cache)
{
    i.cod_ref_interno = Cortar(codigo, 40);
    std::optional<TCacheCadastros::Registro> r;
    if (!i.cod_ref_interno.isEmpty()) {
        if (i.tipo_item == QLatin1String("M")) {
            // Costs no query when the code is in the cache already, as it is when called from
            // ImportaProdutos after a register is made.
            lerProdutos(m_conexao, cache, {i.cod_ref_interno});
            r = cache.produtos.value(i.cod_ref_interno);
        } else {
            lerComposicoes(m_conexao, cache, {i.cod_ref_interno});
            r = cache.composicoes.value(i.cod_ref_interno);
        }
    }
    // The typed code is wiped as well, so cod_ref_interno is non-empty only on a matched line.
    if (!r) {
        i.cod_ref_interno.clear();
        i.descricao_interna.clear();
        i.id_produto_interno.reset();
        i.flag_encontrado = false;
        return;
    }
    i.descricao_interna = Cortar(r->descricao, 100);
    i.id_produto_interno = r->id;
    i.flag_encontrado = true;
    CalculandoMargemValorVenda = false;
    // The register's margin replaces one typed on the line and recomputes the sale value from it.
    aplicarMargem(i, r->margem);
}

// For a code typed or picked by the user; `linha` must be a valid index. An unknown code does not
// fail, it leaves the line unmatched with the code cleared, so the caller reads flag_encontrado to
// know. A shared cache spares repeated reads, but also repeats its remembered misses.
void TImportacaoNFeEntrada::DefinirCodRefInterno(int linha, const QString& codigo, TCacheCadastros* cacheDado)
{
    TCacheCadastros local;
    resolver(cdsNotaEntradaItem[linha], codigo.trimmed(), cacheDado ? *cacheDado : local);
}

void TImportacaoNFeEntrada::DefinirTipoItem(int linha, const QString& tipo)
{
    TItemImportado& i = cdsNotaEntradaItem[linha];
    // Anything other than "C" is taken as "M".
    i.tipo_item = tipo == QLatin1String("C") ? QStringLiteral("C") : QStringLiteral("M");
    TCacheCadastros cache;
    // The old code belongs to the other register, so the empty code releases the line; it has to
    // be matched again. Nothing is read from the database here.
    resolver(i, QString(), cache);
}

// Sets margin and sale value together: a unit value of 12.50 with margin 40 gives 12.50 × (0.40 +
// 1) = 17.50. The flag is raised while the two change, and a call made meanwhile returns at once,
// so margin and price do not keep recomputing each other.
void TImportacaoNFeEntrada::aplicarMargem(TItemImportado& i, const Decimal& margem)
{
    if (CalculandoMargemValorVenda)
        return;
    CalculandoMargemValorVenda = true;
    i.margem = margem;
    i.valor_venda = i.valor_unitario * (margem.dividido(Decimal(100), 10) + Decimal(1));
    CalculandoMargemValorVenda = false;
}

bool TImportacaoNFeEntrada::DefinirMargem(int linha, const Decimal& margem, QString* erro)
{
    // A change that comes from a calculation under way is accepted without doing anything.
    if (CalculandoMargemValorVenda)
        return true;
    // Zero is allowed. On refusal the line is unchanged, and the message is written only if the
    // caller passed a place for it.
    if (margem < Decimal()) {
        if (erro)
            *erro = QStringLiteral("Margem Inválida, deve ser maior ou igual a Zero!");
        return false;
    }
    aplicarMargem(cdsNotaEntradaItem[linha], margem);
    return true;
}

// The reverse of DefinirMargem: keeps the sale value and derives the margin. With a unit value of
// 10.00, a sale value of 13.00 gives (1.3 - 1) × 100 = 30.
bool TImportacaoNFeEntrada::DefinirValorVenda(int linha, const Decimal& valor_venda, QString* erro)
{
    if (CalculandoMargemValorVenda)
        return true;
    TItemImportado& i = cdsNotaEntradaItem[linha];
    // Equal values pass and give margin 0; a price below the unit value would mean a negative
    // margin, which DefinirMargem refuses too.
    if (i.valor_unitario > valor_venda) {
        if (erro)
            *erro = QStringLiteral("Valor de Venda Inválido, deve ser maior ou igual a Valor Unitário!");
        return false;
    }
    CalculandoMargemValorVenda = true;
    i.valor_venda = valor_venda;
    // A line without a unit value has no margin to speak of.
    i.margem = i.valor_unitario.ehZero() ? Decimal()
                                         : (valor_venda.dividido(i.valor_unitario, 10) - Decimal(1)) * Decimal(100);
    CalculandoMargemValorVenda = false;
    return true;
}

void TImportacaoNFeEntrada::AplicarMargemTodos(int linha)
{
    // A copy of the margin is taken before the loop, as the loop rewrites each line, the source
    // included. An index out of range gives a default item instead of failing.
    const Decimal margem = cdsNotaEntradaItem.value(linha).margem;
    // Margin zero is not spread: the other lines keep the margins they have.
    if (margem.ehZero())
        return;
    for (TItemImportado& i : cdsNotaEntradaItem) {
        CalculandoMargemValorVenda = false;
        aplicarMargem(i, margem);
    }
}

// Accepts a category only if it belongs to the company and has sit_001 = 4, the same state this
// file gives to the registers it creates. A refused one also removes the line's earlier category,
// and ImportaProdutos then falls back to the default.
bool TImportacaoNFeEntrada::DefinirCategoria(int linha, int id_categoria)
{
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("select 1 from categoria where cat_001 = :cat and emp_001 = :emp and sit_001 = 4"));
    q.parametro(QStringLiteral("cat"), id_categoria);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia()) {
        cdsNotaEntradaItem[linha].id_categoria.reset();
        return false;
    }
    cdsNotaEntradaItem[linha].id_categoria = id_categoria;
    return true;
}

QMap<int, QString> TImportacaoNFeEntrada::CategoriasAtivas() const
{
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("select cat_001, cat_002 from categoria where emp_001 = :emp and sit_001 = 4"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // QMap keeps the keys in order whatever order the rows come in; ImportaProdutos relies on this
    // when it takes the first key, the lowest cat_001, as default.
    QMap<int, QString> categorias;
    for (q.primeiro(); !q.fim(); q.proximo())
        categorias.insert(q.inteiro(QStringLiteral("cat_001")), q.texto(QStringLiteral("cat_002")));
    return categorias;
}

// Matches again before answering, so registers made since the last call are noticed. Returns
// whether anything is missing, and the flags say what. Lines already matched are not touched.
bool TImportacaoNFeEntrada::CadastrosPendentes(bool& flag_fornecedor, bool& flag_transportador, bool& flag_produtos)
{
    // Must run before VerificaProdutos, which can use the supplier's codes only if
    // id_fornecedor_interno is set.
    VerificaFornecedorTransportador();
    VerificaProdutos(true);
    flag_fornecedor = !cdsNotaEntrada.id_fornecedor_interno.has_value();
    // A missing carrier counts only if the note names one, whereas the supplier is always
    // required.
    flag_transportador = !cdsNotaEntrada.transportador_cnpj.isEmpty() && !cdsNotaEntrada.id_transportador_interno;
    flag_produtos = false;
    for (const TItemImportado& i : cdsNotaEntradaItem)
        flag_produtos = flag_produtos || !i.flag_encontrado;
    return flag_fornecedor || flag_transportador || flag_produtos;
}

// Registers the supplier and the carrier that have no key yet, both as rows of fornecedor, and
// puts the new keys into the note. It trusts the keys as they are and does not look the CNPJs up
// again, so VerificaFornecedorTransportador has to run first; otherwise a registered supplier
// would be inserted a second time.
void TImportacaoNFeEntrada::ImportaFornecedorTransportador()
{
    plat::Transacao t(m_conexao);
    const TNotaImportada& n = cdsNotaEntrada;
    // Inserts one row and gives its key. The caller's map holds just the values that differ, keyed
    // by parameter name; company, key and user are bound here, so the map must supply all the
    // remaining names of the statement.
    const auto inserir = [this](const QVariantMap& v) {
        const int chave = ProximoCodigo(*m_conexao, QStringLiteral("fornecedor"), QStringLiteral("id_fornecedor"), Projeto.iEmp,
                                        QStringLiteral("id_empresa"));
        plat::Consulta q(m_conexao);
        q.definirSQL(QStringLiteral(
            "insert into fornecedor (id_empresa, id_fornecedor, nome_fantasia, id_cidade, razao_social, id_usuario_cadastro, "
            "endereco_logradouro, endereco_numero, endereco_bairro, endereco_cidade, endereco_uf, endereco_cep, "
            "endereco_complemento, telefone1, cnpj, codigo_ibge, inscricao_estadual, observacoes, id_situacao, data_cadastro, "
            "tipo_pessoa) values (:emp, :chave, :nome_fantasia, :id_cidade, :razao_social, :usuario, :logradouro, :numero, "
            ":bairro, :cidade, :uf, :cep, :complemento, :telefone, :cnpj, :codigo_ibge, :ie, "
            "'Fornecedor cadastrado através de importação de NFe', 4, localtimestamp, 'J') returning id_fornecedor"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("chave"), chave);
        q.parametro(QStringLiteral("usuario"), id_usuario_nota);
        for (auto it = v.begin(); it != v.end(); ++it)
            q.parametro(it.key(), it.value());
        // Opened as a query, since "returning" makes the insert answer with a row.
        q.abrir();
        return q.inteiro(QStringLiteral("id_fornecedor"));
    };
    const QVariant nuloTexto{QMetaType(QMetaType::QString)};
    const QVariant nuloInteiro{QMetaType(QMetaType::Int)};
    if (!n.id_fornecedor_interno) {
        // The city is found by its IBGE code; when cidades does not have it, the supplier is still
        // registered, with a null id_cidade.
        QVariant cidade = nuloInteiro;
        plat::Consulta q(m_conexao);
        q.definirSQL(QStringLiteral("select cid_001 from cidades where cid_003 = :ibge order by cid_001 limit 1"));
        q.parametro(QStringLiteral("ibge"), QString::number(n.fornecedor_cod_ibge));
        q.abrir();
        if (!q.vazia())
            cidade = q.valor(0);
        cdsNotaEntrada.id_fornecedor_interno = inserir({
            {QStringLiteral("nome_fantasia"), Cortar(n.fornecedor_nome_fantasia, 100)},
            {QStringLiteral("id_cidade"), cidade},
            {QStringLiteral("razao_social"), Cortar(n.fornecedor_razao, 100)},
            {QStringLiteral("logradouro"), Cortar(n.fornecedor_logradouro, 100)},
            {QStringLiteral("numero"), Cortar(n.fornecedor_end_numero, 20)},
            {QStringLiteral("bairro"), Cortar(n.fornecedor_bairro, 100)},
            {QStringLiteral("cidade"), Cortar(n.fornecedor_cidade, 100)},
            {QStringLiteral("uf"), Cortar(n.fornecedor_uf, 2)},
            {QStringLiteral("cep"), Cortar(n.fornecedor_cep, 9)},
            {QStringLiteral("complemento"), Cortar(n.fornecedor_end_complemento, 100)},
            {QStringLiteral("telefone"), Cortar(n.fornecedor_telefone, 20)},
            {QStringLiteral("cnpj"), Cortar(n.fornecedor_cnpj, 14)},
            {QStringLiteral("codigo_ibge"), QString::number(n.fornecedor_cod_ibge)},
            {QStringLiteral("ie"), Cortar(n.fornecedor_ie, 20)},
        });
    }
    if (!n.id_transportador_interno && !n.transportador_cnpj.isEmpty()) {
        // The carrier's data holds no IBGE code, so the city is sought by state and name, ignoring
        // capitals, and the code is taken from the row found. If none is found both stay null and
        // the city's name is kept as text.
        QVariant cidade = nuloInteiro, ibge = nuloTexto;
        plat::Consulta q(m_conexao);
        q.definirSQL(QStringLiteral("select c.cid_001, c.cid_003 from cidades c join estados e on e.est_001 = c.est_001 "
                                    "where upper(e.est_003) = upper(:uf) and upper(c.cid_002) = upper(:cidade) "
                                    "order by c.cid_001 limit 1"));
        q.parametro(QStringLiteral("uf"), n.transportador_uf);
        q.parametro(QStringLiteral("cidade"), n.transportador_cidade);
        q.abrir();
        if (!q.vazia()) {
            cidade = q.valor(0);
            ibge = q.valor(1);
        }
        cdsNotaEntrada.id_transportador_interno = inserir({
            {QStringLiteral("nome_fantasia"), Cortar(n.transportador_razao, 100)},
            {QStringLiteral("id_cidade"), cidade},
            {QStringLiteral("razao_social"), Cortar(n.transportador_razao, 100)},
            {QStringLiteral("logradouro"), Cortar(n.transportador_endereco, 100)},
            {QStringLiteral("numero"), nuloTexto},
            {QStringLiteral("bairro"), nuloTexto},
            {QStringLiteral("cidade"), Cortar(n.transportador_cidade, 100)},
            {QStringLiteral("uf"), Cortar(n.transportador_uf, 2)},
            {QStringLiteral("cep"), nuloTexto},
            {QStringLiteral("complemento"), nuloTexto},
            {QStringLiteral("telefone"), nuloTexto},
            {QStringLiteral("cnpj"), Cortar(n.transportador_cnpj, 14)},
            {QStringLiteral("codigo_ibge"), ibge},
            {QStringLiteral("ie"), Cortar(n.transportador_ie, 20)},
        });
    }
    // One commit covers the supplier and the carrier.
    t.confirmar();
}

Decimal TImportacaoNFeEntrada::CustoUnitario(const TItemImportado& i, int linha) const
{
    if (!inserir_custos_impostos_importacao_nfe)
        return i.valor_unitario;
    if (i.quantidade.ehZero())
        throw plat::Erro(QStringLiteral("O item %1 da nota tem quantidade zero!").arg(linha + 1));
    // The shares keep ten decimals and only the sum is rounded to two; rounding each share first
    // could shift the result by a cent.
    return (i.valor_unitario + i.valor_ipi.dividido(i.quantidade, 10) + i.valor_icms_sub.dividido(i.quantidade, 10))
        .arredondado(2);
}

namespace {

// Keys of one table drawn one after another in the caller's transaction: the first under the
// table's key lock (ProximoCodigo), the next ones on from it, as no other terminal draws from that
// table until the transaction ends.
class ChavesEmSequencia {
public:
    ChavesEmSequencia(plat::Conexao& c, const QString& tabela, const QString& campo, const QString& campoEmpresa)
        : m_conexao(c), m_tabela(tabela), m_campo(campo), m_campoEmpresa(campoEmpresa)
    {
    }
    // If ProximoCodigo gives 120, three calls return 120, 121 and 122 with one trip to the
    // database. A table that gets no new row is not asked at all.
    int proxima()
    {
        if (m_proxima == 0)
            m_proxima = ProximoCodigo(m_conexao, m_tabela, m_campo, Projeto.iEmp, m_campoEmpresa);
        return m_proxima++;
    }

private:
    plat::Conexao& m_conexao;
    QString m_tabela, m_campo, m_campoEmpresa;
    // Zero means that no key has been drawn yet.
    int m_proxima = 0;
};

// The rows of one table, the values of each column as one array, for one statement over
// unnest(cast(:column as type[]), ...): each column is bound by its name.
class Colunas {
public:
    // Every row names the same columns in the same order.
    void adicionar(std::initializer_list<std::pair<const char*, QVariant>> linha)
    {
        // The first row fixes the column names; later rows are matched by position, and their
        // names are not compared. A row with another order would put values under the wrong
        // column.
        if (m_nomes.isEmpty()) {
            for (const auto& coluna : linha)
                m_nomes << QString::fromLatin1(coluna.first);
            m_valores.resize(m_nomes.size());
        }
        qsizetype k = 0;
        for (const auto& coluna : linha)
            AcrescentarArranjoSQL(m_valores[k++], coluna.second);
        ++m_linhas;
    }
    bool vazia() const { return m_linhas == 0; }
    // Writes the rows gathered so far (nothing when there are none) and starts again empty.
    void executar(plat::Conexao* c, const QString& sql, const QVariantMap& outros = {})
    {
        // An array of no rows would insert nothing, so the statement is spared.
        if (m_linhas == 0)
            return;
        plat::Consulta q(c);
        q.definirSQL(sql);
        // A parameter named like a column gets that column's array, any other its value from
        // `outros`. A column name therefore hides an equal name in `outros`, and a name found in
        // neither is bound as an invalid QVariant.
        for (const QString& nome : q.parametros()) {
            const qsizetype k = m_nomes.indexOf(nome);
            q.parametro(nome, k >= 0 ? QVariant(FecharArranjoSQL(m_valores.at(k))) : outros.value(nome));
        }
        q.executar();
        // The values go but the names stay, so the same object can gather and write a second batch
        // without repeating the first.
        for (QString& v : m_valores)
            v.clear();
        m_linhas = 0;
    }

private:
    QStringList m_nomes;
    // Each column's values as the array text they are bound as, written as the rows come.
    QStringList m_valores;
    int m_linhas = 0;
};

}  // namespace

// Registers a product or raw material for each line still unmatched, with the units and supplier
// codes they need, in one transaction. After each one made, the remaining lines are matched again,
// so two lines with the same EAN share one register: the first creates it, the second finds it.
// VerificaFornecedorTransportador should have run, as without a supplier no supplier codes are
// stored or matched.
void TImportacaoNFeEntrada::ImportaProdutos()
{
    plat::Transacao t(m_conexao);
    // Starts empty, so the first look-ups see the registers as they are now and not what an
    // earlier screen read.
    TCacheCadastros cache;
    const int emp = Projeto.iEmp;
    // The registers are written together, each in one statement: what the first line makes before
    // the lines are matched again, the rest at the end. Until then what this import makes is in
    // `cache`, where every look-up of the lines finds it first.
    Colunas novasUnidades, novasComposicoes, novosProdutos, novosCodigos;
    // Supplier codes queued by this import, cut to the 50 characters stored, so one code is not
    // queued twice.
    QSet<QString> codigosFeitos;
    ChavesEmSequencia chavesUnidades(*m_conexao, QStringLiteral("unidades"), QStringLiteral("uni_001"), QStringLiteral("emp_001"));
    ChavesEmSequencia chavesComposicoes(*m_conexao, QStringLiteral("composicao"), QStringLiteral("id_composicao"),
                                        QStringLiteral("id_empresa"));
    ChavesEmSequencia chavesProdutos(*m_conexao, QStringLiteral("materiais"), QStringLiteral("mat_001"), QStringLiteral("emp_001"));

    // The units of the lines to register, by the abbreviation in capitals, read at once.
    QHash<QString, int> unidades;
    {
        QSet<QString> vistas;
        QStringList siglas;
        for (const TItemImportado& i : std::as_const(cdsNotaEntradaItem)) {
            const QString sigla = i.unidade.toUpper();
            // Matched lines need no unit, and each abbreviation is asked for once: "un", "Un" and
            // "UN" are a single "UN".
            if (!i.flag_encontrado && !vistas.contains(sigla)) {
                vistas.insert(sigla);
                siglas << sigla;
            }
        }
        if (!siglas.isEmpty()) {
            plat::Consulta q(m_conexao);
            q.definirSQL(QStringLiteral("select distinct on (upper(uni_003)) upper(uni_003) as sigla, uni_001 from unidades "
                                        "where emp_001 = :emp and upper(uni_003) = any(cast(:siglas as text[])) "
                                        "order by upper(uni_003), uni_001"));
            q.parametro(QStringLiteral("emp"), emp);
            q.parametro(QStringLiteral("siglas"), arrayTexto(siglas));
            q.abrir();
            for (q.primeiro(); !q.fim(); q.proximo())
                if (q.inteiro(QStringLiteral("uni_001")) != 0)
                    unidades.insert(q.texto(QStringLiteral("sigla")), q.inteiro(QStringLiteral("uni_001")));
        }
    }
    // Gives the key of a line's unit, creating the unit if needed. The new one goes into the map
    // at once, so a later line with the same abbreviation gets the same key although the row is
    // not written yet.
    const auto unidade = [&](const QString& texto) {
        const QString sigla = texto.toUpper();
        const auto it = unidades.constFind(sigla);
        if (it != unidades.constEnd())
            return *it;
        const int chave = chavesUnidades.proxima();
        novasUnidades.adicionar({{"chave", chave}, {"nome", sigla}, {"sigla", Cortar(sigla, 3)}});
        unidades.insert(sigla, chave);
        return chave;
    };
    std::optional<int> categoriaPadrao;
    bool categoriaLida = false;
    // The default category is read only when a product line without its own category comes up, and
    // then once.
    const auto padrao = [&] {
        if (!categoriaLida) {
            const QMap<int, QString> categorias = CategoriasAtivas();
            if (!categorias.isEmpty())
                categoriaPadrao = categorias.firstKey();
            // A flag apart from the value, because "no active category" is also an answer and
            // should not cause another query.
            categoriaLida = true;
        }
        return categoriaPadrao;
    };
    // Absent when the supplier has no key; products are then stored with a null id_fornecedor, and
    // the supplier-code steps below are skipped.
    const std::optional<int> fornecedor = cdsNotaEntrada.id_fornecedor_interno;
    // What was made so far goes to the registers.
    const QVariantMap comuns = {{QStringLiteral("emp"), emp},
                                {QStringLiteral("usuario"), id_usuario_nota},
                                {QStringLiteral("fornecedor"), nulo(fornecedor)}};
    // Writes and empties the four batches. Units go before the raw materials and products that
    // carry their keys, and the supplier codes after the products they point to. A second call
    // writes just what was gathered since the first.
    const auto escrever = [&] {
        novasUnidades.executar(
            m_conexao,
            QStringLiteral("insert into unidades (emp_001, uni_001, uni_002, uni_003, sit_001, usu_001_1, dat_001_1) "
                           "select cast(:emp as integer), l.chave, l.nome, l.sigla, 4, cast(:usuario as integer), "
                           "localtimestamp from unnest(cast(:chave as integer[]), cast(:nome as text[]), "
                           "cast(:sigla as text[])) as l(chave, nome, sigla)"),
            comuns);
        novasComposicoes.executar(
            m_conexao,
            QStringLiteral("insert into composicao (id_composicao, descricao, valor_custo, estoque_minimo, id_situacao, id_empresa, "
                           "id_unidade, codigo_ref, id_setor) select l.chave, l.descricao, l.custo, 0, 4, cast(:emp as integer), "
                           "l.unidade, l.codigo, 1 from unnest(cast(:chave as integer[]), cast(:descricao as text[]), "
                           "cast(:custo as numeric[]), cast(:unidade as integer[]), cast(:codigo as text[])) "
                           "as l(chave, descricao, custo, unidade, codigo)"),
            comuns);
        // The one cost of the line fills mat_008, mat_012 and valor_tabela2. The margin goes to
        // mat_018, the column from which lerProdutos reads it back when a later note matches the
        // product. The aliases of l must keep the order of the unnest arrays, which are paired by
        // position.
        novosProdutos.executar(
            m_conexao,
            QStringLiteral(
                "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, mat_008, mtp_001, mat_009, usu_001_1, "
                "usu_001_2, dat_001_1, dat_001_2, mat_006, mat_012, cat_001, mat_021, orm_codigo, cfop_consumidor, icms, "
                "cst_consumidor, pis, cofins, pis_codigo_saida, cof_codigo_saida, ncm, cso_codigo, tipo_producao, valor_tabela2, "
                "cest, sit_001, mat_018, id_fornecedor, id_setor) "
                "select l.chave, cast(:emp as integer), l.descricao, l.codigo, l.unidade, l.custo, 1, 1, cast(:usuario as integer), "
                "null, localtimestamp, null, 0.00, l.custo, l.categoria, 0, l.origem, l.cfop, l.icms, l.cst, l.pis, l.cofins, "
                "l.cst_pis, l.cst_cofins, l.ncm, l.csosn, 'T', l.custo, l.cest, 4, l.margem, cast(:fornecedor as integer), 1 "
                "from unnest(cast(:chave as integer[]), cast(:descricao as text[]), cast(:codigo as text[]), "
                "cast(:unidade as integer[]), cast(:custo as numeric[]), cast(:categoria as integer[]), "
                "cast(:origem as integer[]), cast(:cfop as text[]), cast(:icms as numeric[]), cast(:cst as integer[]), "
                "cast(:pis as numeric[]), cast(:cofins as numeric[]), cast(:cst_pis as integer[]), "
                "cast(:cst_cofins as integer[]), cast(:ncm as text[]), cast(:csosn as integer[]), cast(:cest as text[]), "
                "cast(:margem as numeric[])) as l(chave, descricao, codigo, unidade, custo, categoria, origem, cfop, icms, "
                "cst, pis, cofins, cst_pis, cst_cofins, ncm, csosn, cest, margem) order by l.chave"),
            comuns);
        // A supplier code the registers have already keeps what it points to.
        novosCodigos.executar(
            m_conexao,
            QStringLiteral("insert into materiais_fornecedor (id_material, id_empresa, id_fornecedor, codigo_fornecedor) "
                           "select l.material, cast(:emp as integer), cast(:fornecedor as integer), l.codigo_fornecedor "
                           "from unnest(cast(:material as integer[]), cast(:codigo_fornecedor as text[])) "
                           "as l(material, codigo_fornecedor) "
                           "where not exists (select 1 from materiais_fornecedor where id_empresa = cast(:emp as integer) "
                           "and id_fornecedor = cast(:fornecedor as integer) and codigo_fornecedor = l.codigo_fornecedor)"),
            comuns);
    };
    // After the first register made, every line still unmatched is matched again against the
    // registers, which then hold it; after each later one, only the lines that can find it: those
    // of its EAN, of its supplier code, or whose supplier code the registers point to its code.
    bool casadas = false;
    // Indexes of the lines still unmatched after the full pass: by EAN for each register, by
    // supplier code, and by the product code that the supplier code points to. They spare a walk
    // over all lines after each new register.
    QHash<QString, QList<int>> porEanProduto, porEanComposicao, porCodigo, porDestino;
    const auto casarDeNovo = [&](const QString& codigo, const TItemImportado& feito) {
        if (!casadas) {
            // The rows must be in the tables before the full pass: lerCodigosFornecedor empties a
            // cache made for another supplier, and the code just added is then read back from the
            // registers.
            escrever();
            VerificaProdutos(true, &cache);
            casadas = true;
            for (int k = 0; k < cdsNotaEntradaItem.size(); ++k) {
                const TItemImportado& i = cdsNotaEntradaItem.at(k);
                // Matched lines are left out of the indexes, since no later register can change
                // them.
                if (i.flag_encontrado)
                    continue;
                const bool produto = i.tipo_item == QLatin1String("M");
                if (eanUtil(i.codigo_ean))
                    (produto ? porEanProduto : porEanComposicao)[i.codigo_ean] << k;
                if (produto && fornecedor) {
                    porCodigo[i.codigo] << k;
                    if (const auto v = cache.codigos_fornecedor.value(i.codigo))
                        porDestino[*v] << k;
                }
            }
            // The full pass has already matched what the first register could match.
            return;
        }
        // The new register's type chooses the index, so a product is not offered to raw-material
        // lines with the same EAN.
        QList<int> linhas = (feito.tipo_item == QLatin1String("M") ? porEanProduto : porEanComposicao).value(codigo);
        if (feito.tipo_item == QLatin1String("M") && fornecedor)
            linhas << porCodigo.value(feito.codigo) << porDestino.value(codigo);
        // One line can stand in several indexes, for instance by EAN and by supplier code. Sorting
        // and removing repeats handles it once, in the note's order.
        std::sort(linhas.begin(), linhas.end());
        linhas.erase(std::unique(linhas.begin(), linhas.end()), linhas.end());
        for (int k : std::as_const(linhas))
            if (!cdsNotaEntradaItem.at(k).flag_encontrado)
                casar(cdsNotaEntradaItem[k], fornecedor, cache);
    };

    for (int linha = 0; linha < cdsNotaEntradaItem.size(); ++linha) {
        // Tested at each turn, because casarDeNovo may have matched this line after an earlier one
        // was registered. Skipping it here is what prevents a second register for the same goods.
        if (cdsNotaEntradaItem.at(linha).flag_encontrado)
            continue;
        // A copy: resolver below changes the line in the dataset, while casarDeNovo still needs
        // its type and supplier code as they were read.
        const TItemImportado i = cdsNotaEntradaItem.at(linha);
        const int id_unidade = unidade(i.unidade);
        QString codigo;
        if (i.tipo_item == QLatin1String("C")) {
            const int chave = chavesComposicoes.proxima();
            // Without an EAN of 8 to 13 characters the new key serves as code: key 57 gives code
            // "57".
            codigo = eanUtil(i.codigo_ean) ? i.codigo_ean : QString::number(chave);
            novasComposicoes.adicionar({{"chave", chave},
                                        {"descricao", Cortar(i.descricao, 100)},
                                        {"custo", i.valor_unitario.paraTexto()},
                                        {"unidade", id_unidade},
                                        {"codigo", codigo}});
            // Overwrites any "not found" remembered for this code, so resolver finds the raw
            // material before its row is written.
            cache.composicoes.insert(codigo, TCacheCadastros::Registro{chave, Cortar(i.descricao, 100), Decimal()});
        } else {
            // The line's own category, else the company's default; with neither, the column is
            // stored as NULL.
            const std::optional<int> categoria = i.id_categoria ? i.id_categoria : padrao();
            // May throw on a zero quantity; the commit below is then not reached.
            const Decimal custo = CustoUnitario(i, linha);
            const int chave = chavesProdutos.proxima();
            codigo = eanUtil(i.codigo_ean) ? i.codigo_ean : QString::number(chave);
            novosProdutos.adicionar({{"chave", chave},
                                     {"descricao", Cortar(i.descricao, 100)},
                                     {"codigo", codigo},
                                     {"unidade", id_unidade},
                                     {"custo", custo.paraTexto()},
                                     {"categoria", nulo(categoria)},
                                     {"origem", i.icms_origem},
                                     {"cfop", textoOuNulo(i.cfop)},
                                     {"icms", i.icms_aliq.paraTexto()},
                                     {"cst", i.cst_icms},
                                     {"pis", i.pis_aliq.paraTexto()},
                                     {"cofins", i.cofins_aliq.paraTexto()},
                                     {"cst_pis", i.cst_pis},
                                     {"cst_cofins", i.cst_cofins},
                                     {"ncm", textoOuNulo(Cortar(i.ncm, 10))},
                                     {"csosn", i.csosn},
                                     {"cest", textoOuNulo(Cortar(i.cest, 7))},
                                     {"margem", i.margem.paraTexto()}});
            // Entered with the line's margin, so that resolver applies the same margin again and
            // the user's value is not lost.
            cache.produtos.insert(codigo, TCacheCadastros::Registro{chave, Cortar(i.descricao, 100), i.margem});
            if (fornecedor) {
                // A code already given to a product of this import keeps the first one.
                if (!codigosFeitos.contains(Cortar(i.codigo, 50))) {
                    codigosFeitos.insert(Cortar(i.codigo, 50));
                    novosCodigos.adicionar({{"material", chave}, {"codigo_fornecedor", Cortar(i.codigo, 50)}});
                }
                // Lets a later line with this supplier code and no usable EAN find the product
                // made here.
                cache.codigos_fornecedor.insert(i.codigo, codigo);
            }
        }
        // The line resolves at once to what was just made, raw materials included.
        resolver(cdsNotaEntradaItem[linha], codigo, cache);
        // Comes after resolver, so the current line counts as matched and is not put into the
        // indexes.
        casarDeNovo(codigo, i);
    }

    // Writes what the lines after the first one gathered. If no line needed a register the batches
    // are empty and no statement runs.
    escrever();
    t.confirmar();
}

// A note counts as the same by supplier, number, series and year of issue: number 100 of series 1
// may come again in another year. Without a supplier key 0 is searched for. GravarNota calls this
// while it holds the supplier's row, which is what makes the answer hold until its insert.
bool TImportacaoNFeEntrada::NotaDuplicada()
{
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("select 1 from nota_entrada where id_fornecedor = :fornecedor and numero = :numero and "
                                "serie = :serie and extract(year from data_emissao) = :ano limit 1"));
    q.parametro(QStringLiteral("fornecedor"), cdsNotaEntrada.id_fornecedor_interno.value_or(0));
    q.parametro(QStringLiteral("numero"), cdsNotaEntrada.numero);
    q.parametro(QStringLiteral("serie"), cdsNotaEntrada.serie);
    q.parametro(QStringLiteral("ano"), cdsNotaEntrada.data_emissao.date().year());
    q.abrir();
    return !q.vazia();
}

// Saves header, lines, references and instalments and posts the note, in one transaction; returns
// the new note's key. The supplier, carrier and product keys are stored as they stand in the
// datasets and are not looked up here, so the Verifica and Importa steps come first. Throws
// ESemContaPagar or ENotaDuplicada before anything is written.
int TImportacaoNFeEntrada::GravarNota(TResultadoLancamento* lancamento, const TContaLancamento& conta)
{
    const TNotaImportada& n = cdsNotaEntrada;
    plat::Transacao t(m_conexao);
    // The instalments are the supplier's bill: an invoice is never posted without them.
    if (!cdsDuplicata.isEmpty() && conta.id_conta == 0 && ContaPadraoContasPagar(m_conexao) == 0)
        throw ESemContaPagar();
    plat::Consulta q(m_conexao);
    // Two terminals importing one note meet on the supplier's row; the second sees the first's note.
    q.definirSQL(QStringLiteral("select 1 from fornecedor where id_fornecedor = :fornecedor and id_empresa = :emp for update"));
    q.parametro(QStringLiteral("fornecedor"), n.id_fornecedor_interno.value_or(0));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // Must stay after the row lock: asked earlier, two terminals could both hear "no" and both
    // insert the note.
    if (NotaDuplicada())
        throw ENotaDuplicada();
    // Inserted with id_situacao 0, while its lines, references and instalments below get 4. The
    // entry date is the database server's clock, not the terminal's.
    q.definirSQL(QStringLiteral(
        "insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, id_situacao, numero, data_emissao, data_entrada, cfop, "
        "serie, valor_icms, valor_base_icms, valor_icms_sub, valor_base_icms_sub, valor_frete, valor_seguro, valor_ipi, "
        "valor_despesas, valor_desconto, valor_total, valor_produtos, valor_icms_retido, valor_pis, valor_cofins, "
        "chave_autorizacao, info_complementar, numero_fatura, tipo_pagamento, id_transportador, transp_numero_volumes, "
        "transp_quantidade_volumes, transp_especie, transp_marca, transp_peso_liquido, transp_peso_bruto, transp_modalidade, "
        "transp_placa_numero, transp_placa_uf, transp_rntc) values (:emp, :fornecedor, :usuario, 0, :numero, :data_emissao, "
        "localtimestamp, :cfop, :serie, :valor_icms, :valor_base_icms, :valor_icms_sub, :valor_base_icms_sub, :valor_frete, "
        ":valor_seguro, :valor_ipi, :valor_despesas, :valor_desconto, :valor_total, :valor_produtos, 0, :valor_pis, "
        ":valor_cofins, :chave, :info, :fatura, :tipo_pagamento, :transportador, :numero_volumes, :quantidade_volumes, "
        ":especie, :marca, :peso_liquido, :peso_bruto, :modalidade, :placa, :placa_uf, :rntc) returning id_nota_entrada"));
    // Decimals travel as text, so no binary floating point comes between the file's value and the
    // column.
    const auto dec = [](const Decimal& d) { return d.paraTexto(); };
    // An absent weight becomes NULL and not zero.
    const auto decOpc = [](const std::optional<Decimal>& d) {
        return d ? QVariant(d->paraTexto()) : QVariant(QMetaType(QMetaType::QString));
    };
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("fornecedor"), nulo(n.id_fornecedor_interno));
    q.parametro(QStringLiteral("usuario"), id_usuario_nota);
    q.parametro(QStringLiteral("numero"), n.numero);
    // The time of issue is dropped; only the date is kept.
    q.parametro(QStringLiteral("data_emissao"), n.data_emissao.date());
    q.parametro(QStringLiteral("cfop"), textoOuNulo(n.cfop));
    q.parametro(QStringLiteral("serie"), n.serie);
    q.parametro(QStringLiteral("valor_icms"), dec(n.valor_icms));
    q.parametro(QStringLiteral("valor_base_icms"), dec(n.valor_base_icms));
    q.parametro(QStringLiteral("valor_icms_sub"), dec(n.valor_icms_sub));
    q.parametro(QStringLiteral("valor_base_icms_sub"), dec(n.valor_base_icms_sub));
    q.parametro(QStringLiteral("valor_frete"), dec(n.valor_frete));
    q.parametro(QStringLiteral("valor_seguro"), dec(n.valor_seguro));
    q.parametro(QStringLiteral("valor_ipi"), dec(n.valor_ipi));
    q.parametro(QStringLiteral("valor_despesas"), dec(n.valor_despesas));
    q.parametro(QStringLiteral("valor_desconto"), dec(n.valor_desconto));
    q.parametro(QStringLiteral("valor_total"), dec(n.valor_total));
    q.parametro(QStringLiteral("valor_produtos"), dec(n.valor_produtos));
    q.parametro(QStringLiteral("valor_pis"), dec(n.valor_pis));
    q.parametro(QStringLiteral("valor_cofins"), dec(n.valor_cofins));
    q.parametro(QStringLiteral("chave"), textoOuNulo(n.chave_autorizacao));
    q.parametro(QStringLiteral("info"), textoOuNulo(n.info_complementar));
    q.parametro(QStringLiteral("fatura"), textoOuNulo(n.numero_fatura));
    q.parametro(QStringLiteral("tipo_pagamento"), n.tipo_pagamento);
    q.parametro(QStringLiteral("transportador"), nulo(n.id_transportador_interno));
    q.parametro(QStringLiteral("numero_volumes"), textoOuNulo(n.transp_numero_volumes));
    q.parametro(QStringLiteral("quantidade_volumes"), nulo(n.transp_quantidade_volumes));
    q.parametro(QStringLiteral("especie"), textoOuNulo(n.transp_especie));
    q.parametro(QStringLiteral("marca"), textoOuNulo(n.transp_marca));
    q.parametro(QStringLiteral("peso_liquido"), decOpc(n.transp_peso_liquido));
    q.parametro(QStringLiteral("peso_bruto"), decOpc(n.transp_peso_bruto));
    q.parametro(QStringLiteral("modalidade"), n.transp_modalidade);
    q.parametro(QStringLiteral("placa"), textoOuNulo(Cortar(n.transp_placa, 8)));
    q.parametro(QStringLiteral("placa_uf"), textoOuNulo(Cortar(n.transp_placa_uf, 2)));
    q.parametro(QStringLiteral("rntc"), textoOuNulo(Cortar(n.transp_rntc, 20)));
    q.abrir();
    // The key made by the database, needed by the three inserts below.
    const int id = q.inteiro(QStringLiteral("id_nota_entrada"));

    // The lines, the references and the instalments, one statement each whatever their number.
    Colunas itens;
    int item = 0;
    for (const TItemImportado& i : cdsNotaEntradaItem) {
        // `item` is still the zero-based index here and is raised to the one-based item number in
        // the row below, so this call has to come first. Lines are numbered by their place in the
        // dataset.
        const Decimal custo = CustoUnitario(i, item);
        // id_produto_interno holds a key of one of two registers. The type decides whether it goes
        // to id_material or to id_composicao, and the other column is NULL.
        const bool produto = i.tipo_item == QLatin1String("M");
        itens.adicionar({{"item", ++item},
                         {"material", produto ? nulo(i.id_produto_interno) : nulo(std::nullopt)},
                         {"composicao", produto ? nulo(std::nullopt) : nulo(i.id_produto_interno)},
                         {"codigo", textoOuNulo(i.codigo)},
                         {"descricao", textoOuNulo(i.descricao)},
                         {"ean", textoOuNulo(Cortar(i.codigo_ean, 20))},
                         {"cst", i.cst_icms},
                         {"cfop", textoOuNulo(i.cfop)},
                         {"quantidade", dec(i.quantidade)},
                         {"unitario", dec(custo)},
                         {"total", dec(i.valor_total)},
                         {"frete", dec(i.valor_frete)},
                         {"seguro", dec(i.valor_seguro)},
                         {"despesas", dec(i.valor_despesas)},
                         {"icms_aliq", dec(i.icms_aliq)},
                         {"reducao", dec(i.icms_aliq_reducao)},
                         {"base_icms", dec(i.valor_base_icms)},
                         {"icms", dec(i.valor_icms)},
                         {"aliq_sub", dec(i.icms_aliq_sub)},
                         {"base_sub", dec(i.valor_base_icms_sub)},
                         {"icms_sub", dec(i.valor_icms_sub)},
                         {"desconto", dec(i.valor_desconto)},
                         {"ipi_aliq", dec(i.ipi_aliq)},
                         {"pis_aliq", dec(i.pis_aliq)},
                         {"cofins_aliq", dec(i.cofins_aliq)},
                         {"base_ipi", dec(i.valor_base_ipi)},
                         {"base_pis_cofins", dec(i.valor_base_pis_cofins)},
                         {"ipi", dec(i.valor_ipi)},
                         {"ncm", textoOuNulo(Cortar(i.ncm, 10))},
                         {"pis", dec(i.valor_pis)},
                         {"cofins", dec(i.valor_cofins)},
                         {"unidade", i.unidade},
                         {"complemento", textoOuNulo(i.complemento_descricao)},
                         {"cest", textoOuNulo(Cortar(i.cest, 7))},
                         {"csosn", i.csosn},
                         {"cst_pis", i.cst_pis},
                         {"cst_cofins", i.cst_cofins},
                         {"mvast", dec(i.mvast)},
                         {"margem", dec(i.margem)},
                         {"venda", dec(i.valor_venda)},
                         {"tipo", i.tipo_item}});
    }
    // Values common to every row of the three child tables. No column may be called "id" or "emp",
    // as Colunas would bind the column instead.
    const QVariantMap nota = {{QStringLiteral("id"), id}, {QStringLiteral("emp"), Projeto.iEmp}};
    if (!itens.vazia())
        itens.executar(
            m_conexao,
            QStringLiteral(
                "insert into nota_entrada_item (id_nota_entrada, id_empresa, item, id_material, id_composicao, codigo_fornecedor, "
                "descricao_fornecedor, codigo_ean, cst, cfop, quantidade, valor_unitario, valor_total, valor_frete, valor_seguro, "
                "valor_despesas, icms_aliq, icms_aliq_reducao, valor_base_icms, valor_icms, icms_aliq_sub, valor_base_icms_sub, "
                "valor_icms_sub, valor_desconto, ipi_aliq, pis_aliq, cofins_aliq, valor_base_ipi, valor_base_pis_cofins, "
                "valor_ipi, ncm, valor_pis, valor_cofins, unidade, complemento_descricao, cest, csosn, cst_pis, cst_cofins, "
                "mvast, margem, valor_venda, tipo_item, peso_unitario_liquido, peso_unitario_bruto, valor_icms_isento, "
                "valor_icms_nao_trib, tipo_ipi, serial, numeracao, id_situacao) "
                "select cast(:id as integer), cast(:emp as integer), l.item, l.material, l.composicao, l.codigo, l.descricao, "
                "l.ean, l.cst, l.cfop, l.quantidade, l.unitario, l.total, l.frete, l.seguro, l.despesas, l.icms_aliq, "
                "l.reducao, l.base_icms, l.icms, l.aliq_sub, l.base_sub, l.icms_sub, l.desconto, l.ipi_aliq, l.pis_aliq, "
                "l.cofins_aliq, l.base_ipi, l.base_pis_cofins, l.ipi, l.ncm, l.pis, l.cofins, l.unidade, l.complemento, "
                "l.cest, l.csosn, l.cst_pis, l.cst_cofins, l.mvast, l.margem, l.venda, l.tipo, 0, 0, 0, 0, 0, null, null, 4 "
                "from unnest(cast(:item as integer[]), cast(:material as integer[]), cast(:composicao as integer[]), "
                "cast(:codigo as text[]), cast(:descricao as text[]), cast(:ean as text[]), cast(:cst as integer[]), "
                "cast(:cfop as text[]), cast(:quantidade as numeric[]), cast(:unitario as numeric[]), "
                "cast(:total as numeric[]), cast(:frete as numeric[]), cast(:seguro as numeric[]), "
                "cast(:despesas as numeric[]), cast(:icms_aliq as numeric[]), cast(:reducao as numeric[]), "
                "cast(:base_icms as numeric[]), cast(:icms as numeric[]), cast(:aliq_sub as numeric[]), "
                "cast(:base_sub as numeric[]), cast(:icms_sub as numeric[]), cast(:desconto as numeric[]), "
                "cast(:ipi_aliq as numeric[]), cast(:pis_aliq as numeric[]), cast(:cofins_aliq as numeric[]), "
                "cast(:base_ipi as numeric[]), cast(:base_pis_cofins as numeric[]), cast(:ipi as numeric[]), "
                "cast(:ncm as text[]), cast(:pis as numeric[]), cast(:cofins as numeric[]), cast(:unidade as text[]), "
                "cast(:complemento as text[]), cast(:cest as text[]), cast(:csosn as integer[]), "
                "cast(:cst_pis as integer[]), cast(:cst_cofins as integer[]), cast(:mvast as numeric[]), "
                "cast(:margem as double precision[]), cast(:venda as double precision[]), cast(:tipo as text[])) "
                "as l(item, material, composicao, codigo, descricao, ean, cst, cfop, quantidade, unitario, total, frete, "
                "seguro, despesas, icms_aliq, reducao, base_icms, icms, aliq_sub, base_sub, icms_sub, desconto, ipi_aliq, "
                "pis_aliq, cofins_aliq, base_ipi, base_pis_cofins, ipi, ncm, pis, cofins, unidade, complemento, cest, csosn, "
                "cst_pis, cst_cofins, mvast, margem, venda, tipo) order by l.item"),
            nota);
    Colunas referencias;
    // References, and later the instalments, are numbered from 1 on their own.
    item = 0;
    for (const TDocRefImportado& d : cdsDocRef)
        referencias.adicionar({{"item", ++item},
                               {"tipo", d.tipo_doc},
                               {"chave", textoOuNulo(d.chave_nfe)},
                               {"ecf", nulo(d.numero_ecf)},
                               {"coo", nulo(d.numero_cupom_ecf)}});
    if (!referencias.vazia())
        referencias.executar(m_conexao,
                             QStringLiteral("insert into nota_entrada_doc_referenciado (id_nota_entrada, item, id_empresa, tipo_doc, "
                                            "chave_nfe, numero_ecf, numero_cupom_ecf, id_situacao) select cast(:id as integer), "
                                            "l.item, cast(:emp as integer), l.tipo, l.chave, l.ecf, l.coo, 4 "
                                            "from unnest(cast(:item as integer[]), cast(:tipo as text[]), cast(:chave as text[]), "
                                            "cast(:ecf as integer[]), cast(:coo as integer[])) as l(item, tipo, chave, ecf, coo) "
                                            "order by l.item"),
                             nota);
    Colunas duplicatas;
    item = 0;
    for (const TDuplicataImportada& d : cdsDuplicata)
        duplicatas.adicionar({{"item", ++item},
                              {"numero", d.numero_duplicata},
                              {"vencimento", d.data_vencimento},
                              {"valor", dec(d.valor)}});
    if (!duplicatas.vazia())
        duplicatas.executar(m_conexao,
                            QStringLiteral("insert into nota_entrada_duplicata (id_nota_entrada, item, id_empresa, numero_duplicata, "
                                           "data_vencimento, valor, id_situacao) select cast(:id as integer), l.item, "
                                           "cast(:emp as integer), l.numero, l.vencimento, l.valor, 4 "
                                           "from unnest(cast(:item as integer[]), cast(:numero as text[]), "
                                           "cast(:vencimento as date[]), cast(:valor as numeric[])) "
                                           "as l(item, numero, vencimento, valor) order by l.item"),
                            nota);
    // Runs after all rows of the note are written and before the commit, on the same connection,
    // so it can read the note and an exception from it keeps the commit from being reached.
    const TResultadoLancamento r = LancarNota(id, id_usuario_nota, m_conexao, conta);
    t.confirmar();
    // Set only after the commit, so id_nota does not name a note that was not saved.
    id_nota = id;
    // The result of the posting is handed over only if the caller asked for it.
    if (lancamento)
        *lancamento = r;
    return id;
}

}  // namespace nfentrada
