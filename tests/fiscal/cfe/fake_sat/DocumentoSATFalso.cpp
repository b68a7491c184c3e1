/*
 * Builds the XML a fake SAT device answers with: an authorised CF-e from a sale request, or a
 * CFeCanc from a cancellation request and the sale's XML. The request is not parsed into a tree.
 * Localizar finds elements by text offsets within a range, and the other helpers copy, compute or
 * insert text from those offsets. A sale goes through in a fixed order: item values, sharing of
 * the subtotal's discount and surcharge, taxes, totals, payments, then key and output, with a
 * rejection returned at the first check that fails. Amounts are whole centavos in long long, with
 * 128-bit products, so no floating point enters a total. The state is only read, and key,
 * signature and QR code are derived from the inputs, so equal inputs give equal documents.
 */
#include "DocumentoSATFalso.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace satfalso {

namespace {

// Products of two scaled decimals are formed in 128 bits and brought back to long long by Dividir.
// In 64 bits a large quantity times a price could overflow before the division. __extension__
// keeps a pedantic build from warning about the type.
__extension__ typedef __int128 TLargo;

const std::string kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// ---- Text of the XML --------------------------------------------------------------------------

struct TTrecho {
    // npos marks an element that was not found. The other offsets then stay 0, so passing conteudo
    // and fimConteudo on as the range of a nested search gives an empty range that finds nothing.
    // Callers rely on this to look inside optional groups without testing achou() first.
    std::size_t abre = std::string::npos;  // '<' of the opening tag
    std::size_t conteudo = 0;              // first character of the content
    std::size_t fimConteudo = 0;           // '<' of the closing tag (== conteudo for <tag/>)
    std::size_t fim = 0;                   // one past the element
    bool achou() const { return abre != std::string::npos; }
};

// The first element named exactly `tag` inside [de, ate).
TTrecho Localizar(const std::string& xml, const std::string& tag, std::size_t de = 0, std::size_t ate = std::string::npos)
{
    // Returned as it stands, meaning not found, on each path where the tag, its '>' or its closing
    // tag is missing from the range.
    TTrecho t;
    if (ate > xml.size())
        ate = xml.size();
    // Searches never run past the range: a tag missing from one item must not cost a scan of all
    // the items after it.
    const std::string_view faixa(xml.data(), ate);
    const std::string abre = "<" + tag;
    std::size_t p = de;
    // Each hit is only a prefix match until the next character is checked: a search for PIS also
    // stops at <PISST> and one for ICMS at <ICMS00>, and both must be passed over.
    while ((p = faixa.find(abre, p)) != std::string_view::npos) {
        const std::size_t depois = p + abre.size();
        if (depois >= faixa.size())
            return t;
        const char c = faixa[depois];
        if (c != '>' && c != ' ' && c != '/' && c != '\t' && c != '\n' && c != '\r') {
            p = depois;
            continue;
        }
        const std::size_t fechaAbertura = faixa.find('>', depois);
        if (fechaAbertura == std::string_view::npos)
            return t;
        // A self-closed element has empty content placed just after its '>', so Conteudo gives an
        // empty string while Inteiro still gives the whole tag.
        if (faixa[fechaAbertura - 1] == '/') {
            t.abre = p;
            t.conteudo = t.fimConteudo = fechaAbertura + 1;
            t.fim = fechaAbertura + 1;
            return t;
        }
        const std::string fecha = "</" + tag + ">";
        // The first closing tag of that name ends the element, so an element must not contain
        // another of its own name, or it would be cut at the inner one.
        const std::size_t f = faixa.find(fecha, fechaAbertura + 1);
        if (f == std::string_view::npos)
            return t;
        t.abre = p;
        t.conteudo = fechaAbertura + 1;
        t.fimConteudo = f;
        t.fim = f + fecha.size();
        return t;
    }
    return t;
}

// The text comes back raw, with entities such as &amp; left as they are. It can go into another
// document as it is, but must not pass through EscaparXml again.
std::string Conteudo(const std::string& xml, const TTrecho& t)
{
    return t.achou() ? xml.substr(t.conteudo, t.fimConteudo - t.conteudo) : std::string();
}

// Unlike Conteudo, keeps the element's own tags and attributes.
std::string Inteiro(const std::string& xml, const TTrecho& t)
{
    return t.achou() ? xml.substr(t.abre, t.fim - t.abre) : std::string();
}

std::string Atributo(const std::string& xml, const TTrecho& t, const std::string& nome)
{
    if (!t.achou())
        return {};
    // Only the opening tag is searched, so text in the content that looks like an attribute cannot
    // match. The space before the name is part of the search, which keeps a name from matching the
    // tail of a longer one.
    const std::string abertura = xml.substr(t.abre, t.conteudo - t.abre);
    for (const char aspas : {'"', '\''}) {
        const std::string procura = " " + nome + "=" + aspas;
        const std::size_t p = abertura.find(procura);
        if (p == std::string::npos)
            continue;
        const std::size_t inicio = p + procura.size();
        const std::size_t fim = abertura.find(aspas, inicio);
        if (fim != std::string::npos)
            return abertura.substr(inicio, fim - inicio);
    }
    return {};
}

std::string Campo(const std::string& tag, const std::string& valor) { return "<" + tag + ">" + valor + "</" + tag + ">"; }

// For optional elements: an empty value leaves the tag out altogether, where Campo would write an
// empty element.
std::string CampoSeHouver(const std::string& tag, const std::string& valor)
{
    return valor.empty() ? std::string() : Campo(tag, valor);
}

// Meant for the plain text held in the state. Values copied from a request or a sale are XML
// already.
std::string EscaparXml(const std::string& s)
{
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        default: r += c; break;
        }
    }
    return r;
}

std::string Digitos(const std::string& s)
{
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9')
            r += c;
    return r;
}

// Gives exactly `largura` digits: shorter numbers are padded on the left, longer ones keep only
// their last digits (1234567 in 6 gives 234567) and the sign is dropped. The fixed widths of the
// key depend on it.
std::string ComZeros(long long n, std::size_t largura)
{
    std::string s = std::to_string(n < 0 ? -n : n);
    if (s.size() < largura)
        s.insert(0, largura - s.size(), '0');
    return s.substr(s.size() - largura);
}

// The same rule for digits held as text, such as a CNPJ or a serial number; an empty text becomes
// all zeros.
std::string ComZerosTexto(const std::string& digitos, std::size_t largura)
{
    std::string s = digitos;
    if (s.size() < largura)
        s.insert(0, largura - s.size(), '0');
    return s.substr(s.size() - largura);
}

// ---- Exact values ------------------------------------------------------------------------------

// A decimal text as an integer of `casas` decimal places ("18.5" with 2 gives 1850). Digits beyond
// the places are dropped; false for a text that is no number.
bool LerDecimal(const std::string& texto, int casas, long long& valor)
{
    // Accepts blanks around the number, one sign, and a point or a comma as separator. `valor` is
    // written only on success.
    std::size_t i = 0;
    while (i < texto.size() && (texto[i] == ' ' || texto[i] == '\t'))
        ++i;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == '-' || texto[i] == '+'))
        negativo = texto[i++] == '-';
    long long inteiro = 0;
    long long fracao = 0;
    int lidas = 0;
    // Set by a digit on either side of the separator, so ".5" is a number while "", "-" and "."
    // are not.
    bool algum = false;
    for (; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i) {
        inteiro = inteiro * 10 + (texto[i] - '0');
        algum = true;
    }
    if (i < texto.size() && (texto[i] == '.' || texto[i] == ',')) {
        for (++i; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i) {
            if (lidas < casas) {
                fracao = fracao * 10 + (texto[i] - '0');
                ++lidas;
            }
            algum = true;
        }
    }
    while (i < texto.size() && (texto[i] == ' ' || texto[i] == '\t'))
        ++i;
    if (!algum || i != texto.size())
        return false;
    // Fills up the missing places: "18.5" with 2 places has read the fraction 5 with one digit,
    // which becomes 50, and 18 * 100 + 50 gives 1850.
    for (; lidas < casas; ++lidas)
        fracao *= 10;
    long long escala = 1;
    for (int k = 0; k < casas; ++k)
        escala *= 10;
    valor = inteiro * escala + fracao;
    if (negativo)
        valor = -valor;
    return true;
}

// For fields where a missing or unreadable value counts as zero. Where that must be refused
// instead, as for an item's quantity and price, LerDecimal is called directly.
long long Decimal(const std::string& texto, int casas)
{
    long long v = 0;
    return LerDecimal(texto, casas, v) ? v : 0;
}

std::string Formatar(long long centavos)
{
    // The sign is taken off first because whole units and centavos are written separately: -5 has
    // 0 whole units, and would lose its minus if the sign came from a / 100. It gives "-0.05".
    const bool negativo = centavos < 0;
    const long long a = negativo ? -centavos : centavos;
    return std::string(negativo ? "-" : "") + std::to_string(a / 100) + "." + ComZeros(a % 100, 2);
}

// num / den in whole units: rounded half to even, or truncated.
long long Dividir(TLargo num, TLargo den, bool truncar = false)
{
    // A zero divisor gives 0 rather than a crash.
    if (den == 0)
        return 0;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Works on the magnitude and puts the sign back at the end, so negative amounts round as the
    // mirror image of positive ones and truncation goes towards zero.
    const bool negativo = num < 0;
    const TLargo a = negativo ? -num : num;
    TLargo q = a / den;
    const TLargo r = a % den;
    if (!truncar) {
        // Comparing twice the remainder with the divisor finds the exact half without fractions.
        // 25 / 10 has quotient 2 and remainder 5, a tie, and stays at the even 2; 35 / 10 goes
        // from 3 up to 4.
        const TLargo dobro = r * 2;
        if (dobro > den || (dobro == den && (q % 2) == 1))
            ++q;
    }
    return static_cast<long long>(negativo ? -q : q);
}

TLargo Potencia(int n)
{
    TLargo p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// ---- Device values -----------------------------------------------------------------------------

std::uint64_t Semente(const std::string& s)
{
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Zero is replaced because the shift-and-xor steps in Bytes turn 0 into 0 for ever, and the
    // whole output would be zero bytes.
    return h ? h : 1;
}

// Bytes that look random and are the same for the same seed.
std::string Bytes(const std::string& semente, std::size_t n)
{
    // The seed text sets the starting number, and each round of shifts and xors yields one byte.
    // Callers put a word such as "digest" or "qrcode" before the key, so that the values of one
    // document differ from each other.
    std::uint64_t x = Semente(semente);
    std::string r;
    r.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        r += static_cast<char>(x & 0xff);
    }
    return r;
}

// Lays out an enveloped XML signature around filler bytes of fixed lengths. Digest and signature
// value derive from the key alone, not from the document's content, and the certificate has a
// constant seed, so it is the same in each document. The Reference URI has to match the Id that
// the callers write on infCFe.
std::string Assinatura(const std::string& chave)
{
    const std::string uri = "#CFe" + chave;
    return "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
           "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
           "Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/><Reference URI=\""
        + uri
        + "\"><Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/><Transform "
          "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms><DigestMethod "
          "Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><DigestValue>"
        + TDocumentoSATFalso::Base64(Bytes("digest" + chave, 32)) + "</DigestValue></Reference></SignedInfo><SignatureValue>"
        + TDocumentoSATFalso::Base64(Bytes("assinatura" + chave, 256)) + "</SignatureValue><KeyInfo><X509Data><X509Certificate>"
        + TDocumentoSATFalso::Base64(Bytes("certificado SAT falso", 480)) + "</X509Certificate></X509Data></KeyInfo></Signature>";
}

struct TChave {
    std::string chave;
    int cNF = 0;
    int cDV = 0;
};

TChave GerarChave(const TEstadoSATFalso& estado, const std::string& cnpjEmitente, int nCFe, int sessao)
{
    TChave c;
    // Spreads session and document number over six digits in a repeatable way: session 1 with nCFe
    // 1 gives 7919 + 104729 + 4243 = 116891. The casts matter, since nCFe * 104729 soon exceeds an
    // int.
    c.cNF = int((static_cast<long long>(sessao) * 7919 + static_cast<long long>(nCFe) * 104729 + 4243) % 1000000);
    // Year and month as four digits: a clock starting "202403" gives "2403".
    const std::string aamm = estado.relogio.size() >= 6 ? estado.relogio.substr(2, 4) : std::string("0000");
    // The widths must add up to 43: state 2, year and month 4, CNPJ 14, model 2, serial number 9,
    // nCFe 6, cNF 6. The check digit makes it 44.
    const std::string c43 = ComZeros(estado.cUF, 2) + aamm + ComZerosTexto(Digitos(cnpjEmitente), 14) + "59"
        + ComZerosTexto(Digitos(estado.serie), 9) + ComZeros(nCFe, 6) + ComZeros(c.cNF, 6);
    const char dv = TDocumentoSATFalso::DigitoVerificador(c43);
    c.cDV = dv - '0';
    c.chave = c43 + dv;
    return c;
}

// Date and time are cut from the same clock text, characters 0 to 7 and 8 to 13. A clock too short
// for either gives a fixed value, so the field keeps its width.
std::string Data(const TEstadoSATFalso& e) { return e.relogio.size() >= 8 ? e.relogio.substr(0, 8) : std::string("20000101"); }
std::string Hora(const TEstadoSATFalso& e) { return e.relogio.size() >= 14 ? e.relogio.substr(8, 6) : std::string("000000"); }

// Shared by sale and cancellation; only the sale carries tpAmb. The number, cNF and check digit
// must be the ones GerarChave used, or the group would contradict the key. The texts passed in are
// written unescaped, so they must be XML content already.
std::string Ide(const TEstadoSATFalso& estado, const TChave& chave, int nCFe, bool comTpAmb, const std::string& cnpj,
                const std::string& signAC, const std::string& qrcode, const std::string& numeroCaixa)
{
    return "<ide>" + Campo("cUF", ComZeros(estado.cUF, 2)) + Campo("cNF", ComZeros(chave.cNF, 6)) + Campo("mod", "59")
        + Campo("nserieSAT", ComZerosTexto(Digitos(estado.serie), 9)) + Campo("nCFe", ComZeros(nCFe, 6))
        + Campo("dEmi", Data(estado)) + Campo("hEmi", Hora(estado)) + Campo("cDV", std::to_string(chave.cDV))
        + (comTpAmb ? Campo("tpAmb", estado.tpAmb) : std::string()) + Campo("CNPJ", cnpj) + Campo("signAC", signAC)
        + Campo("assinaturaQRCODE", qrcode) + Campo("numeroCaixa", numeroCaixa) + "</ide>";
}

std::string EnderecoEmitente(const TEstadoSATFalso& e)
{
    return "<enderEmit>" + Campo("xLgr", EscaparXml(e.emitXLgr)) + Campo("nro", EscaparXml(e.emitNro))
        + CampoSeHouver("xCpl", EscaparXml(e.emitXCpl)) + Campo("xBairro", EscaparXml(e.emitXBairro))
        + Campo("xMun", EscaparXml(e.emitXMun)) + Campo("CEP", e.emitCEP) + "</enderEmit>";
}

// ---- The items ---------------------------------------------------------------------------------

struct TItem {
    // Amounts are in centavos. The sale loop fills all but vRatDesc and vRatAcr, which Ratear sets
    // once the net values of all the items are known.
    std::string abertura;  // "<det nItem=...>" as sent
    std::string bloco;     // the whole det element as sent
    std::string prod, imposto, infAdProd;
    long long vProd = 0, vDesc = 0, vOutro = 0, vItem = 0, vRatDesc = 0, vRatAcr = 0;
    bool servico = false;
};

struct TSomas {
    // The first row holds the totals of goods, written to ICMSTot; the second those of items with
    // an ISSQN group, written to ISSQNtot.
    long long vICMS = 0, vProd = 0, vDesc = 0, vPIS = 0, vCOFINS = 0, vPISST = 0, vCOFINSST = 0, vOutro = 0;
    long long issBC = 0, issISS = 0, issPIS = 0, issCOFINS = 0, issPISST = 0, issCOFINSST = 0;
};

// Inserts <tag>value</tag> inside the group `grupo` of `texto`, after the last of the `depoisDe`
// elements it holds; false (nothing inserted) when the group lacks them or already has the tag.
bool Inserir(std::string& texto, const std::string& grupo, const std::vector<std::string>& depoisDe, const std::string& tag,
             long long centavos)
{
    // The group is located afresh on each call because an earlier insertion has moved the offsets
    // in `texto`.
    const TTrecho g = Localizar(texto, grupo);
    if (!g.achou() || g.conteudo == g.fimConteudo)
        return false;
    if (Localizar(texto, tag, g.conteudo, g.fimConteudo).achou())
        return false;  // already there
    // Takes the furthest end among the elements found, whatever their order in the list. With vBC
    // and pPIS both present the new tag follows pPIS, inside whatever inner element holds it.
    std::size_t onde = std::string::npos;
    for (const std::string& d : depoisDe) {
        const TTrecho t = Localizar(texto, d, g.conteudo, g.fimConteudo);
        if (t.achou() && (onde == std::string::npos || t.fim > onde))
            onde = t.fim;
    }
    if (onde == std::string::npos)
        return false;
    texto.insert(onde, Campo(tag, Formatar(centavos)));
    return true;
}

// The contribution (PIS, COFINS and their ST groups) of a group: by rate over a base, or by
// quantity; none when the group carries neither.
bool Contribuicao(const std::string& texto, const std::string& grupo, const std::string& taxa, long long& centavos)
{
    const TTrecho g = Localizar(texto, grupo);
    if (!g.achou())
        return false;
    const std::string vBC = Conteudo(texto, Localizar(texto, "vBC", g.conteudo, g.fimConteudo));
    const std::string p = Conteudo(texto, Localizar(texto, taxa, g.conteudo, g.fimConteudo));
    const std::string q = Conteudo(texto, Localizar(texto, "qBCProd", g.conteudo, g.fimConteudo));
    const std::string a = Conteudo(texto, Localizar(texto, "vAliqProd", g.conteudo, g.fimConteudo));
    if (!vBC.empty() && !p.empty()) {
        // The rate is a fraction with four places: a base of 100.00 at 0.0165 is 10000 * 165 /
        // 10^4 = 165, that is 1.65.
        centavos = Dividir(TLargo(Decimal(vBC, 2)) * Decimal(p, 4), Potencia(4));
        return true;
    }
    if (!q.empty() && !a.empty()) {
        // Quantity and value per unit have four places each, eight in the product, so 10^6 leaves
        // centavos: 2.0000 * 0.5000 is 20000 * 5000 / 10^6 = 100, that is 1.00.
        centavos = Dividir(TLargo(Decimal(q, 4)) * Decimal(a, 4), Potencia(6));
        return true;
    }
    return false;
}

// Writes the computed taxes into a copy of the item's imposto content and adds them to the
// document's totals. Ratear must have run before, since the base includes the item's shares of the
// subtotal's discount and surcharge.
std::string Imposto(const TItem& item, TSomas& somas)
{
    std::string t = item.imposto;
    const long long base = item.vItem - item.vRatDesc + item.vRatAcr;
    long long v = 0;
    if (!item.servico) {
        const TTrecho icms = Localizar(t, "ICMS");
        const std::string p = icms.achou() ? Conteudo(t, Localizar(t, "pICMS", icms.conteudo, icms.fimConteudo)) : std::string();
        if (!p.empty()) {
            // Here the rate is a percentage with two places, not a fraction as for PIS and COFINS:
            // 100.00 at 18.00 is 10000 * 1800 / 10^4 = 1800, that is 18.00.
            v = Dividir(TLargo(base) * Decimal(p, 2), Potencia(4));
            // The total grows only if the tag went in, so a vICMS that was already sent is neither
            // replaced nor counted.
            if (Inserir(t, "ICMS", {"pICMS"}, "vICMS", v))
                somas.vICMS += v;
        }
    } else {
        const TTrecho iss = Localizar(t, "ISSQN");
        // Deduction and rate are both read before anything is inserted, because the insertions
        // below shift the offsets held in `iss`.
        const long long deducao = Decimal(Conteudo(t, Localizar(t, "vDeducISSQN", iss.conteudo, iss.fimConteudo)), 2);
        const long long aliquota = Decimal(Conteudo(t, Localizar(t, "vAliq", iss.conteudo, iss.fimConteudo)), 2);
        const long long bc = base - deducao;
        // For a base of 100.00, a deduction of 20.00 and a rate of 5.00 this is 8000 * 500 / 10^4
        // = 400, that is 4.00.
        const long long vISS = Dividir(TLargo(bc) * aliquota, Potencia(4));
        Inserir(t, "ISSQN", {"vDeducISSQN"}, "vBC", bc);
        Inserir(t, "ISSQN", {"vAliq"}, "vISSQN", vISS);
        somas.issBC += bc;
        somas.issISS += vISS;
    }
    // One row for each contribution: its group, its rate and value tags, and the two totals it may
    // add to, as member pointers. The ST groups use the same inner tags as the plain ones, so only
    // the group's name tells them apart.
    struct TGrupo {
        const char* grupo;
        const char* taxa;
        const char* valor;
        long long TSomas::*bens;
        long long TSomas::*servicos;
    };
    const TGrupo grupos[] = {
        {"PIS", "pPIS", "vPIS", &TSomas::vPIS, &TSomas::issPIS},
        {"PISST", "pPIS", "vPIS", &TSomas::vPISST, &TSomas::issPISST},
        {"COFINS", "pCOFINS", "vCOFINS", &TSomas::vCOFINS, &TSomas::issCOFINS},
        {"COFINSST", "pCOFINS", "vCOFINS", &TSomas::vCOFINSST, &TSomas::issCOFINSST},
    };
    for (const TGrupo& g : grupos) {
        if (!Contribuicao(t, g.grupo, g.taxa, v))
            continue;
        if (Inserir(t, g.grupo, {"vBC", g.taxa, "qBCProd", "vAliqProd"}, g.valor, v))
            somas.*(item.servico ? g.servicos : g.bens) += v;
    }
    return "<imposto>" + t + "</imposto>";
}

// Writes prod anew in a fixed order of tags, whatever order the request used. Tags not named here
// are dropped, and a vProd or vItem sent by the caller gives way to the computed one.
std::string Produto(const TItem& item)
{
    const std::string& p = item.prod;
    const auto copia = [&p](const char* tag) {
        const TTrecho t = Localizar(p, tag);
        return t.achou() ? Campo(tag, Conteudo(p, t)) : std::string();
    };
    // This tag may repeat, so each one is gathered, attributes included, and goes at the end of
    // the group.
    std::string obs;
    for (std::size_t de = 0;;) {
        const TTrecho t = Localizar(p, "obsFiscoDet", de);
        if (!t.achou())
            break;
        obs += Inteiro(p, t);
        de = t.fim;
    }
    std::string indRegra = Conteudo(p, Localizar(p, "indRegra"));
    if (indRegra.empty())
        indRegra = "A";
    return "<prod>" + copia("cProd") + copia("cEAN") + copia("xProd") + copia("NCM") + copia("CEST") + copia("CFOP")
        + copia("uCom") + copia("qCom") + copia("vUnCom") + Campo("vProd", Formatar(item.vProd)) + Campo("indRegra", indRegra)
        + copia("vDesc") + copia("vOutro") + Campo("vItem", Formatar(item.vItem))
        + (item.vRatDesc ? Campo("vRatDesc", Formatar(item.vRatDesc)) : std::string())
        + (item.vRatAcr ? Campo("vRatAcr", Formatar(item.vRatAcr)) : std::string()) + obs + "</prod>";
}

// Shares `total` among the items by their net values, the rounding rest on the last.
void Ratear(std::vector<TItem>& itens, long long total, long long TItem::*campo)
{
    if (total == 0 || itens.empty())
        return;
    long long soma = 0;
    for (const TItem& i : itens)
        soma += i.vItem;
    long long distribuido = 0;
    for (std::size_t k = 0; k + 1 < itens.size(); ++k) {
        // Three items of equal value sharing 100 centavos get 33, 33 and, for the last, 34.
        // Rounding each share alone would give 99 and the items would no longer add up to the
        // document's total. If the net values sum to zero, the last item takes everything.
        itens[k].*campo = soma ? Dividir(TLargo(total) * itens[k].vItem, soma) : 0;
        distribuido += itens[k].*campo;
    }
    itens.back().*campo = total - distribuido;
}

TResultadoDocumento Rejeitar(const std::string& motivo)
{
    TResultadoDocumento r;
    r.rejeicao = motivo;
    return r;
}

}  // namespace

char TDocumentoSATFalso::DigitoVerificador(const std::string& chave43)
{
    // Modulo 11 with weights 2 to 9 repeating from the rightmost digit. Remainders 0 and 1 would
    // give 11 and 10, which are not single digits, and become 0. The text must hold digits only.
    int soma = 0;
    int peso = 2;
    for (auto it = chave43.rbegin(); it != chave43.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int dv = 11 - soma % 11;
    return static_cast<char>('0' + (dv >= 10 ? 0 : dv));
}

std::string TDocumentoSATFalso::Base64(const std::string& dados)
{
    static const char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    r.reserve((dados.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < dados.size(); i += 3) {
        // The casts to unsigned char keep bytes from 0x80 up from being extended with sign bits,
        // which would spoil the neighbouring bits of the group.
        const unsigned n = (unsigned(static_cast<unsigned char>(dados[i])) << 16)
            | (unsigned(static_cast<unsigned char>(dados[i + 1])) << 8) | static_cast<unsigned char>(dados[i + 2]);
        r += kAlfabeto[(n >> 18) & 63];
        r += kAlfabeto[(n >> 12) & 63];
        r += kAlfabeto[(n >> 6) & 63];
        r += kAlfabeto[n & 63];
    }
    if (i < dados.size()) {
        // One byte left over gives two characters and "==", two bytes give three and "=". "A"
        // becomes "QQ==".
        unsigned n = unsigned(static_cast<unsigned char>(dados[i])) << 16;
        if (i + 1 < dados.size())
            n |= unsigned(static_cast<unsigned char>(dados[i + 1])) << 8;
        r += kAlfabeto[(n >> 18) & 63];
        r += kAlfabeto[(n >> 12) & 63];
        r += i + 1 < dados.size() ? kAlfabeto[(n >> 6) & 63] : '=';
        r += '=';
    }
    return r;
}

std::string TDocumentoSATFalso::Elemento(const std::string& xml, const std::string& tag, std::size_t de, std::size_t ate)
{
    return Conteudo(xml, Localizar(xml, tag, de, ate));
}

TResultadoDocumento TDocumentoSATFalso::AutorizarVenda(const std::string& req, const TEstadoSATFalso& estado, int nCFe,
                                                        int sessao)
{
    // Each later search is confined to its parent's range, since names such as CNPJ occur in
    // several groups and would otherwise be taken from the wrong one.
    const TTrecho raiz = Localizar(req, "CFe");
    const TTrecho inf = Localizar(req, "infCFe", raiz.conteudo, raiz.fimConteudo);
    if (!raiz.achou() || !inf.achou())
        return Rejeitar("Rejeição: dados de venda sem o grupo CFe/infCFe");
    const std::size_t a = inf.conteudo;
    const std::size_t b = inf.fimConteudo;
    const TTrecho ide = Localizar(req, "ide", a, b);
    const TTrecho emit = Localizar(req, "emit", a, b);
    if (!ide.achou() || !emit.achou())
        return Rejeitar("Rejeição: dados de venda sem ide ou emit");
    const std::string cnpjAC = Elemento(req, "CNPJ", ide.conteudo, ide.fimConteudo);
    const std::string signAC = Elemento(req, "signAC", ide.conteudo, ide.fimConteudo);
    const std::string numeroCaixa = Elemento(req, "numeroCaixa", ide.conteudo, ide.fimConteudo);
    const std::string cnpjEmit = Elemento(req, "CNPJ", emit.conteudo, emit.fimConteudo);
    // The key is built on this CNPJ; without digits it would be filled with zeros.
    if (Digitos(cnpjEmit).empty())
        return Rejeitar("Rejeição: CNPJ do emitente não informado");

    // The items, their values first: the subtotal's discount and surcharge are shared by them.
    std::vector<TItem> itens;
    // Ends up just past the last det, so the searches for total and pgto need not pass over the
    // items again.
    std::size_t fimItens = a;
    for (std::size_t de = a;;) {
        const TTrecho det = Localizar(req, "det", de, b);
        if (!det.achou())
            break;
        TItem item;
        item.abertura = req.substr(det.abre, det.conteudo - det.abre);
        item.bloco = Inteiro(req, det);
        const TTrecho prod = Localizar(req, "prod", det.conteudo, det.fimConteudo);
        const TTrecho imposto = Localizar(req, "imposto", det.conteudo, det.fimConteudo);
        item.prod = Conteudo(req, prod);
        item.imposto = Conteudo(req, imposto);
        item.infAdProd = Inteiro(req, Localizar(req, "infAdProd", det.conteudo, det.fimConteudo));
        item.servico = Localizar(item.imposto, "ISSQN").achou();
        long long qCom = 0;
        long long vUnCom = 0;
        // Both must be readable, or the item is refused by its number, counted from 1. Quantities
        // keep four places and prices three; further digits are dropped.
        if (!LerDecimal(Elemento(item.prod, "qCom"), 4, qCom) || !LerDecimal(Elemento(item.prod, "vUnCom"), 3, vUnCom))
            return Rejeitar("Rejeição: item " + std::to_string(itens.size() + 1) + " sem quantidade ou valor unitário");
        const bool truncar = Elemento(item.prod, "indRegra") == "T";
        // Four places times three make seven, so 10^5 leaves centavos. 1.5000 * 3.333 is 15000 *
        // 3333 = 49995000, or 499.95 centavos: rounded 500, truncated 499 with indRegra "T".
        item.vProd = Dividir(TLargo(qCom) * vUnCom, Potencia(5), truncar);
        item.vDesc = Decimal(Elemento(item.prod, "vDesc"), 2);
        item.vOutro = Decimal(Elemento(item.prod, "vOutro"), 2);
        // The item's own net value, which Ratear uses as weight; the shares of the subtotal are
        // not part of it.
        item.vItem = item.vProd - item.vDesc + item.vOutro;
        itens.push_back(item);
        de = det.fim;
        fimItens = det.fim;
    }
    if (itens.empty())
        return Rejeitar("Rejeição: CF-e sem itens");

    const TTrecho total = Localizar(req, "total", fimItens, b);
    const TTrecho descAcr = Localizar(req, "DescAcrEntr", total.conteudo, total.fimConteudo);
    // The texts are kept beside the numbers because the output repeats them as they were sent.
    const std::string vDescSubtot = Elemento(req, "vDescSubtot", descAcr.conteudo, descAcr.fimConteudo);
    const std::string vAcresSubtot = Elemento(req, "vAcresSubtot", descAcr.conteudo, descAcr.fimConteudo);
    const long long descSubtot = descAcr.achou() ? Decimal(vDescSubtot, 2) : 0;
    const long long acresSubtot = descAcr.achou() ? Decimal(vAcresSubtot, 2) : 0;
    Ratear(itens, descSubtot, &TItem::vRatDesc);
    Ratear(itens, acresSubtot, &TItem::vRatAcr);

    TSomas somas;
    std::string detalhes;
    long long somaItens = 0;
    for (const TItem& item : itens) {
        const std::string imposto = Imposto(item, somas);
        detalhes += item.abertura + Produto(item) + imposto + item.infAdProd + "</det>";
        somaItens += item.vItem;
        // Service items stay out of the product, discount and other-charges totals, but still
        // count in somaItens and so in vCFe.
        if (!item.servico) {
            somas.vProd += item.vProd;
            somas.vDesc += item.vDesc;
            somas.vOutro += item.vOutro;
        }
    }
    // Ratear hands out the subtotal's amounts to the last centavo, so this equals the sum of each
    // item's vItem - vRatDesc + vRatAcr.
    const long long vCFe = somaItens - descSubtot + acresSubtot;

    const TTrecho pgto = Localizar(req, "pgto", total.achou() ? total.fim : fimItens, b);
    long long pago = 0;
    std::string meios;
    // Without a pgto group the loop does not run, and the empty `meios` leads to the rejection
    // below.
    for (std::size_t de = pgto.conteudo; pgto.achou();) {
        const TTrecho mp = Localizar(req, "MP", de, pgto.fimConteudo);
        if (!mp.achou())
            break;
        pago += Decimal(Elemento(req, "vMP", mp.conteudo, mp.fimConteudo), 2);
        meios += Inteiro(req, mp);
        de = mp.fim;
    }
    if (meios.empty())
        return Rejeitar("Rejeição: CF-e sem meio de pagamento");
    // Paying the exact total is enough. The check also keeps vTroco, written below as pago - vCFe,
    // from going negative.
    if (pago < vCFe)
        return Rejeitar("Rejeição: valor dos pagamentos menor que o total do CF-e");
    // What follows the payments (additional information, the tax authority's observations) goes as sent.
    const std::string depois = pgto.achou() ? req.substr(pgto.fim, b - pgto.fim) : std::string();

    TResultadoDocumento r;
    // No rejection follows from here on, so a key is made only for a sale that will be issued.
    const TChave chave = GerarChave(estado, cnpjEmit, nCFe, sessao);
    TDocumentoEmitido& d = r.documento;
    d.chave = chave.chave;
    d.nCFe = nCFe;
    d.vCFe = Formatar(vCFe);
    d.assinaturaQRCODE = Base64(Bytes("qrcode" + chave.chave, 256));
    const TTrecho dest = Localizar(req, "dest", a, b);
    // CPF is tried before CNPJ; a sale without an identified customer leaves the field empty.
    d.cpfcnpj = Elemento(req, "CPF", dest.conteudo, dest.fimConteudo);
    if (d.cpfcnpj.empty())
        d.cpfcnpj = Elemento(req, "CNPJ", dest.conteudo, dest.fimConteudo);

    const std::string versaoDadosEnt = Atributo(req, inf, "versaoDadosEnt");
    std::string x = kDeclaracao + "<CFe><infCFe Id=\"CFe" + chave.chave + "\" versao=\"" + estado.versaoLayout
        + "\" versaoDadosEnt=\"" + versaoDadosEnt + "\" versaoSB=\"" + estado.versaoSB + "\">";
    x += Ide(estado, chave, nCFe, true, cnpjAC, signAC, d.assinaturaQRCODE, numeroCaixa);
    // Name, address and cRegTrib come from the device's state, and the names are escaped here.
    // CNPJ, IE, IM and the ISSQN settings come from the request and are copied as XML.
    x += "<emit>" + Campo("CNPJ", cnpjEmit) + Campo("xNome", EscaparXml(estado.emitXNome))
        + CampoSeHouver("xFant", EscaparXml(estado.emitXFant)) + EnderecoEmitente(estado)
        + Campo("IE", Elemento(req, "IE", emit.conteudo, emit.fimConteudo))
        + CampoSeHouver("IM", Elemento(req, "IM", emit.conteudo, emit.fimConteudo)) + Campo("cRegTrib", estado.emitCRegTrib)
        + CampoSeHouver("cRegTribISSQN", Elemento(req, "cRegTribISSQN", emit.conteudo, emit.fimConteudo))
        + Campo("indRatISSQN", Elemento(req, "indRatISSQN", emit.conteudo, emit.fimConteudo)) + "</emit>";
    // The group is written even when the request has none, as an empty element.
    x += dest.achou() ? "<dest>" + Conteudo(req, dest) + "</dest>" : std::string("<dest/>");
    x += Inteiro(req, Localizar(req, "entrega", a, b));
    x += detalhes;
    x += "<total><ICMSTot>" + Campo("vICMS", Formatar(somas.vICMS)) + Campo("vProd", Formatar(somas.vProd))
        + Campo("vDesc", Formatar(somas.vDesc)) + Campo("vPIS", Formatar(somas.vPIS)) + Campo("vCOFINS", Formatar(somas.vCOFINS))
        + Campo("vPISST", Formatar(somas.vPISST)) + Campo("vCOFINSST", Formatar(somas.vCOFINSST))
        + Campo("vOutro", Formatar(somas.vOutro)) + "</ICMSTot>" + Campo("vCFe", d.vCFe);
    // Left out when all service totals are zero, as in a sale of goods alone.
    if (somas.issBC || somas.issISS || somas.issPIS || somas.issCOFINS || somas.issPISST || somas.issCOFINSST)
        x += "<ISSQNtot>" + Campo("vBC", Formatar(somas.issBC)) + Campo("vISS", Formatar(somas.issISS))
            + Campo("vPIS", Formatar(somas.issPIS)) + Campo("vCOFINS", Formatar(somas.issCOFINS))
            + Campo("vPISST", Formatar(somas.issPISST)) + Campo("vCOFINSST", Formatar(somas.issCOFINSST)) + "</ISSQNtot>";
    if (descAcr.achou())
        x += "<DescAcrEntr>" + CampoSeHouver("vDescSubtot", vDescSubtot) + CampoSeHouver("vAcresSubtot", vAcresSubtot)
            + "</DescAcrEntr>";
    x += CampoSeHouver("vCFeLei12741", Elemento(req, "vCFeLei12741", total.conteudo, total.fimConteudo)) + "</total>";
    x += "<pgto>" + meios + Campo("vTroco", Formatar(pago - vCFe)) + "</pgto>";
    x += depois;
    // The signature stands beside infCFe, not inside it, and points to it by the Id made from the
    // same key.
    x += "</infCFe>" + Assinatura(chave.chave) + "</CFe>";
    d.xml = x;
    r.ok = true;
    return r;
}

// The sale being cancelled is the one given in `venda`; the request supplies only the ide fields.
// `venda` has to be a document laid out as AutorizarVenda writes it, since emitter, customer and
// total are read from there.
TResultadoDocumento TDocumentoSATFalso::Cancelar(const std::string& req, const std::string& venda,
                                                  const TEstadoSATFalso& estado, int nCFe, int sessao)
{
    const TTrecho raiz = Localizar(req, "CFeCanc");
    const TTrecho inf = Localizar(req, "infCFe", raiz.conteudo, raiz.fimConteudo);
    if (!raiz.achou() || !inf.achou())
        return Rejeitar("Rejeição: dados de cancelamento sem o grupo CFeCanc/infCFe");
    const TTrecho ideReq = Localizar(req, "ide", inf.conteudo, inf.fimConteudo);

    const TTrecho infVenda = Localizar(venda, "infCFe");
    const TTrecho ideVenda = Localizar(venda, "ide", infVenda.conteudo, infVenda.fimConteudo);
    const TTrecho emitVenda = Localizar(venda, "emit", infVenda.conteudo, infVenda.fimConteudo);
    const TTrecho destVenda = Localizar(venda, "dest", infVenda.conteudo, infVenda.fimConteudo);
    const TTrecho totalVenda = Localizar(venda, "total", infVenda.conteudo, infVenda.fimConteudo);
    // The Id is "CFe" followed by the key; keeping the digits alone strips the prefix, which
    // chCanc puts back below.
    const std::string chaveVenda = Digitos(Atributo(venda, infVenda, "Id"));
    // The request has priority and the sale fills in what it leaves empty or omits.
    const auto daRequisicaoOuDaVenda = [&](const char* tag) {
        const std::string v = Elemento(req, tag, ideReq.conteudo, ideReq.fimConteudo);
        return v.empty() ? Elemento(venda, tag, ideVenda.conteudo, ideVenda.fimConteudo) : v;
    };
    // These values were escaped when the sale was written, so they are copied without escaping.
    const auto daEmitente = [&](const char* tag) { return Elemento(venda, tag, emitVenda.conteudo, emitVenda.fimConteudo); };

    TResultadoDocumento r;
    const std::string cnpjEmit = daEmitente("CNPJ");
    // A cancellation is a document of its own, with its own number and a key dated by the device's
    // current clock.
    const TChave chave = GerarChave(estado, cnpjEmit, nCFe, sessao);
    TDocumentoEmitido& d = r.documento;
    d.chave = chave.chave;
    d.nCFe = nCFe;
    d.vCFe = Elemento(venda, "vCFe", totalVenda.conteudo, totalVenda.fimConteudo);
    d.assinaturaQRCODE = Base64(Bytes("qrcode" + chave.chave, 256));
    d.cpfcnpj = Elemento(venda, "CPF", destVenda.conteudo, destVenda.fimConteudo);
    // Only the customer's CPF or CNPJ is carried over; other fields of the sale's dest are left
    // behind.
    std::string destino = d.cpfcnpj.empty() ? std::string() : Campo("CPF", d.cpfcnpj);
    if (d.cpfcnpj.empty()) {
        d.cpfcnpj = Elemento(venda, "CNPJ", destVenda.conteudo, destVenda.fimConteudo);
        destino = CampoSeHouver("CNPJ", d.cpfcnpj);
    }

    const TTrecho endereco = Localizar(venda, "enderEmit", emitVenda.conteudo, emitVenda.fimConteudo);
    // The dEmi and hEmi written here, outside ide, are those of the cancelled sale. The pair
    // inside ide, written by Ide, is the cancellation's own time.
    std::string x = kDeclaracao + "<CFeCanc><infCFe versao=\"" + estado.versaoLayout + "\" Id=\"CFe" + chave.chave
        + "\" chCanc=\"CFe" + chaveVenda + "\">" + Campo("dEmi", Elemento(venda, "dEmi", ideVenda.conteudo, ideVenda.fimConteudo))
        + Campo("hEmi", Elemento(venda, "hEmi", ideVenda.conteudo, ideVenda.fimConteudo));
    x += Ide(estado, chave, nCFe, false, daRequisicaoOuDaVenda("CNPJ"), daRequisicaoOuDaVenda("signAC"), d.assinaturaQRCODE,
             daRequisicaoOuDaVenda("numeroCaixa"));
    x += "<emit>" + Campo("CNPJ", cnpjEmit) + Campo("xNome", daEmitente("xNome")) + CampoSeHouver("xFant", daEmitente("xFant"))
        + Inteiro(venda, endereco) + Campo("IE", daEmitente("IE")) + CampoSeHouver("IM", daEmitente("IM")) + "</emit>";
    x += "<dest>" + destino + "</dest>";
    // The total is the sale's text unchanged; nothing is computed again for a cancellation.
    x += "<total>" + Campo("vCFe", d.vCFe) + "</total>";
    x += "</infCFe>" + Assinatura(chave.chave) + "</CFeCanc>";
    d.xml = x;
    r.ok = true;
    return r;
}

}  // namespace satfalso
