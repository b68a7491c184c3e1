/*
 * Converts an electronic invoice held in TNFe to INI text and back. Reading runs through Leitor,
 * which asks for values through Secao and accepts several names for a key or a section; writing
 * runs through Escritor, which fills its own TMemIniFile through Escrita. List entries are
 * sections numbered with three digits a level, so DI001002 is the second DI of the first item, and
 * reading a list ends at the first number whose identifying keys are missing. The identification
 * must be read before the issuer, because the issuer's step falls back on the section found there.
 * The TNFeIni conversions at the end fix the text form of numbers and dates, with a decimal comma
 * and 30/12/1899 standing for no date.
 */
#include "vovNFeIni.h"

#include <VOZaDFeException.h>
#include <vovAuxiliar.h>
#include <vovRotinasIni.h>

#include <Abortar.h>

#include <cmath>
#include <initializer_list>

namespace {

using Chaves = std::initializer_list<const char*>;

// Three digits a number: the position of an entry in its list, from 001.
QString N(qsizetype n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// Day zero of the Delphi TDateTime. The writer puts it where a date is invalid and TextoParaData
// turns it back into a null QDateTime, so both directions must use this same value.
const QDateTime& DataZero()
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

// The decimal type keeps 18 places and rounds the rest: a text with more would be rounded twice. The
// digits past the fifth only tell whether anything lies beyond a half, so one digit stands for them.
QString QuatroCasasExatas(const QString& texto)
{
    // A point is looked for first, a comma second. In "1.234,56789012" the point is therefore
    // taken as the separator, and the comma met later in the loop makes the text go back
    // unchanged.
    const qsizetype sep = [&texto] {
        const qsizetype p = texto.indexOf(QLatin1Char('.'));
        return p >= 0 ? p : texto.indexOf(QLatin1Char(','));
    }();
    // Up to six digits after the separator there is nothing to shorten; -1 means a text with no
    // separator, such as "150".
    if (sep < 0 || texto.size() - sep - 1 <= 6)
        return texto;
    bool resto = false;
    for (qsizetype i = sep + 1; i < texto.size(); ++i) {
        // Something other than a digit after the separator, such as an exponent or a second
        // separator, leaves the text whole for the number conversion to judge.
        if (!texto.at(i).isDigit())
            return texto;
        // sep + 5 is the fifth decimal, so this looks from the sixth one on for anything other
        // than zero.
        if (i > sep + 5 && texto.at(i) != QLatin1Char('0'))
            resto = true;
    }
    // Five decimals stay, and a 1 follows when something was left beyond them: "1.23450001"
    // becomes "1.234501", which is still above the half, while "1.23450000" becomes "1.23450",
    // exactly the half.
    return texto.left(sep + 6) + (resto ? QStringLiteral("1") : QString());
}

// ---- Reading ---------------------------------------------------------------------------------------

// One section of the text as the reader asks it. Values are trimmed; "blank" is absent or empty,
// "missing" is blank or the list's end mark "FIM".
class Secao {
public:
    Secao(const TMemIniFile& ini, const QString& nome) : m_ini(ini), m_nome(nome) {}

    bool Existe() const { return m_ini.SectionHasKeys(m_nome); }
    const QString& Nome() const { return m_nome; }
    // The value of the last present key of the list; false when none is present.
    bool Bruto(Chaves chaves, QString& valor) const
    {
        // There is no break in the loop, so the order of a key list is its precedence, lowest
        // first. A later key that is present but empty still replaces an earlier one that has a
        // value. When no key is present, valor keeps what the caller had in it.
        bool achou = false;
        QString v;
        for (const char* c : chaves)
            if (m_ini.ReadValue(m_nome, QLatin1String(c), v)) {
                valor = v.trimmed();
                achou = true;
            }
        return achou;
    }
    // Presence alone, whatever the value: a key written with nothing after the equals sign counts.
    // LerTotais needs this to tell a given zero or empty total from one that was not given.
    bool Tem(const char* chave) const
    {
        QString v;
        return m_ini.ReadValue(m_nome, QLatin1String(chave), v);
    }
    bool Branco(Chaves chaves) const
    {
        QString v;
        return !Bruto(chaves, v) || v.isEmpty();
    }
    // The mark is compared after trimming and with exact case: " FIM " ends a list, "fim" is an
    // ordinary value.
    bool Faltando(Chaves chaves) const
    {
        QString v;
        return !Bruto(chaves, v) || v.isEmpty() || v == QLatin1String("FIM");
    }

    // The default stands in for absent keys, not for empty ones: "xPais=" gives an empty country
    // name although the default is BRASIL.
    QString Texto(Chaves chaves, const QString& padrao = QString()) const
    {
        QString v;
        return Bruto(chaves, v) ? v : padrao;
    }
    // Lenient reading: an absent key, an empty value and a text such as "12a" alike give the
    // default. Where a bad number must stop the import, IntEstrito or IntObrigatorio is used
    // instead.
    int Int(Chaves chaves, int padrao = 0) const
    {
        QString v;
        int n = 0;
        return Bruto(chaves, v) && TNFeIni::TextoParaInteiro(v, n) ? n : padrao;
    }
    // Absent gives the default; present, it must be a whole number.
    int IntEstrito(Chaves chaves, int padrao = 0) const
    {
        QString v;
        if (!Bruto(chaves, v))
            return padrao;
        int n = 0;
        // An empty value fails here as well, since an empty text is no number: "qVol=" throws,
        // while a section without the key gives the default.
        if (!TNFeIni::TextoParaInteiro(v, n))
            throw plat::Erro(QStringLiteral("'%1' não é um número inteiro válido").arg(v));
        return n;
    }
    // Every key of the list absent fails too: the value has no default.
    int IntObrigatorio(Chaves chaves) const
    {
        QString v;
        // The result is not looked at on purpose: with no key present v stays empty, and the
        // conversion below then fails just as it does for a bad number.
        Bruto(chaves, v);
        int n = 0;
        if (!TNFeIni::TextoParaInteiro(v, n))
            throw plat::Erro(QStringLiteral("'%1' não é um número inteiro válido").arg(v));
        return n;
    }
    // The text passes through QuatroCasasExatas before it is parsed, so the rounding to the money
    // type happens once and from the real value. An absent key gives the default, which is how
    // qTrib takes over qCom.
    TvovMoeda Dec(Chaves chaves, const plat::Decimal& padrao = plat::Decimal()) const
    {
        QString v;
        return Bruto(chaves, v) ? TvovMoeda(TextoParaNumero(QuatroCasasExatas(v), padrao)) : TvovMoeda(padrao);
    }
    // Comma and point both serve as decimal separator, but there is no thousands separator: "1,5"
    // gives 1.5, while "1.234,5" turns into "1.234.5", fails to parse and gives the default.
    double Real(Chaves chaves, double padrao = 0) const
    {
        QString v;
        if (!Bruto(chaves, v))
            return padrao;
        v.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok && std::isfinite(d) ? d : padrao;
    }
    // An absent key gives a null date, and so does the zero date the writer puts for one, because
    // TextoParaData maps it back.
    QDateTime Data(Chaves chaves) const
    {
        QString v;
        return Bruto(chaves, v) ? TNFeIni::TextoParaData(v) : QDateTime();
    }
    // A code through its conversion; an unknown code gives the conversion's fallback member.
    template <typename F>
    auto Cod(Chaves chaves, const QString& padrao, F converter) const
    {
        // The flag is dropped here, so an unknown code does not show. The groups that must know
        // it, IPI, PIS and COFINS, call their conversion directly. The default is itself a code in
        // text form and takes the same path as a value read.
        bool ok = false;
        return converter(ok, Texto(chaves, padrao));
    }

private:
    // Held by reference: a Secao is a short-lived view and must not outlive the INI object it was
    // made from.
    const TMemIniFile& m_ini;
    QString m_nome;
};

// The first name when that section has a key, else the second.
QString Escolher(const TMemIniFile& ini, const QString& primeiro, const QString& segundo)
{
    // The choice is for the whole section, with no merging: one key in "Emitente" is enough for
    // "emit" to be ignored entirely. When neither has keys, the second name leads to an empty
    // section and the reads give their defaults.
    return ini.SectionHasKeys(primeiro) ? primeiro : segundo;
}

// Fills a TNFe from the INI sections, one method for each part of the invoice. Scalar fields are
// mostly overwritten with the value read or its default, while list entries are added with New()
// to whatever the lists already hold, so callers normally pass a fresh invoice. A strict number
// that does not parse throws out of the middle of the work and leaves the invoice partly filled.
class Leitor {
public:
    Leitor(const TMemIniFile& ini, TNFe& nfe, const TNFeIniPadroes& p) : ini(ini), nfe(nfe), padroes(p) {}

    void Ler()
    {
        // Must come before LerEmitente, which reads the section name this step leaves in m_ide.
        LerIdentificacao();
        LerReferencias();
        LerEmitente();
        LerPartes();
        // LerItem answers false at the first number without a product code, so a gap in the
        // numbering ends the items: with Produto001 and Produto003 only the first is read.
        for (int i = 1;; ++i)
            if (!LerItem(i))
                break;
        LerTotais();
        LerTransporte();
        LerCobrancaEPagamentos();
        LerFechamento();
    }

private:
    Secao S(const QString& nome) const { return Secao(ini, nome); }

    // Reads the version and the identification, taking the settings in padroes as defaults for
    // version, environment and emission type. The state and the municipality are not set here:
    // their last fallback is the issuer's address, which has not been read yet.
    void LerIdentificacao()
    {
        const Secao inf = S(QStringLiteral("infNFe"));
        nfe.infNFe.SetVersao(inf.Real({"versao"}, VersaoPadrao(padroes.Versao)));

        const Secao s = S(Escolher(ini, QStringLiteral("Identificacao"), QStringLiteral("ide")));
        TIde& ide = nfe.Ide;
        ide.cNF = s.Int({"cNF", "Codigo"});
        ide.natOp = s.Texto({"natOp", "NaturezaOperacao"});
        ide.indPag = s.Cod({"indPag", "FormaPag"}, "0", StrToIndicadorPagamento);
        ide.modelo = s.Int({"mod", "Modelo"}, 65);
        ide.serie = s.Int({"Serie"}, 1);
        ide.nNF = s.Int({"nNF", "Numero"});
        // Three names for one moment; if a text carries several, the last in the list wins, here
        // "Emissao".
        ide.dEmi = s.Data({"dhEmi", "dEmi", "Emissao"});
        ide.dSaiEnt = s.Data({"dhSaiEnt", "dSaiEnt", "Saida"});
        ide.tpNF = s.Cod({"tpNF", "Tipo"}, "1", StrToTipoNFe);
        ide.idDest = s.Cod({"idDest"}, "1", StrToDestinoOperacao);
        // The setting is an enum value while Cod wants a code as default, hence the trip through
        // its text form.
        ide.tpAmb = s.Cod({"tpAmb"}, TipoAmbienteToStr(padroes.tpAmb), StrToTipoAmbiente);
        ide.tpImp = s.Cod({"tpImp"}, "1", StrToTipoImpressao);
        ide.tpEmis = s.Cod({"tpEmis"}, padroes.tpEmis, StrToTipoEmissao);
        ide.finNFe = s.Cod({"finNFe", "Finalidade"}, "0", StrToFinalidadeNFe);
        ide.indFinal = s.Cod({"indFinal"}, "0", StrToConsumidorFinal);
        ide.indPres = s.Cod({"indPres"}, "0", StrToPresencaComprador);
        ide.procEmi = s.Cod({"procEmi"}, "0", StrToProcessoEmissao);
        ide.verProc = s.Texto({"verProc"}, QStringLiteral("VOZaNFe"));
        ide.dhCont = s.Data({"dhCont"});
        ide.xJust = s.Texto({"xJust"});
        ide.hSaiEnt = s.Data({"hSaiEnt"});
        // Remembers which of the two section names was in use, so that LerEmitente looks for cUF
        // and cMunFG in the same one.
        m_ide = s.Nome();
    }

    // Turns the configured version into a number: "4,00" and "4.00" both give 4, and a text that
    // is no number gives 0. The copy is needed because replace works in place.
    static double VersaoPadrao(const QString& versao)
    {
        bool ok = false;
        const double d = QString(versao).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? d : 0;
    }

    // Reads the referenced documents until a section names no type and has no key to infer one
    // from. The type is settled before New() is called, so the section that ends the list adds no
    // entry.
    void LerReferencias()
    {
        for (int n = 1;; ++n) {
            const Secao s = S(QStringLiteral("NFref") + N(n));
            QString tipo = s.Texto({"Tipo"});
            // Without a stated type, the first identifying key with a value decides. The order
            // matters: a producer's note carries both IE and CNPJ, so IE must be tried before
            // CNPJ, or such a note would be taken for a plain NF.
            if (s.Faltando({"Tipo"})) {
                if (!s.Branco({"refNFe"}))
                    tipo = QStringLiteral("NFe");
                else if (!s.Branco({"refCTe"}))
                    tipo = QStringLiteral("CTe");
                else if (!s.Branco({"nECF"}))
                    tipo = QStringLiteral("ECF");
                else if (!s.Branco({"IE"}))
                    tipo = QStringLiteral("NFP");
                else if (!s.Branco({"CNPJ"}))
                    tipo = QStringLiteral("NF");
                else
                    return;
            }
            TNFrefCollectionItem* r = nfe.Ide.NFref.New();
            // Types compare without regard to case, so "nfe" and "NFE" work alike. A type that
            // matches none of the branches leaves the new entry as New() made it.
            const auto e = [&tipo](const char* t) { return tipo.compare(QLatin1String(t), Qt::CaseInsensitive) == 0; };
            if (e("NFe")) {
                r->refNFe = s.Texto({"refNFe"});
            } else if (e("NF")) {
                r->RefNF.cUF = s.Int({"cUF"});
                r->RefNF.AAMM = s.Texto({"AAMM"});
                r->RefNF.CNPJ = s.Texto({"CNPJ"});
                r->RefNF.modelo = s.Int({"mod", "Modelo"});
                r->RefNF.serie = s.Int({"Serie"});
                r->RefNF.nNF = s.Int({"nNF"});
            } else if (e("NFP")) {
                r->RefNFP.cUF = s.Int({"cUF"});
                r->RefNFP.AAMM = s.Texto({"AAMM"});
                // CNPJ comes last and so wins. The writer puts the producer's document under that
                // key even though the field may hold either kind.
                r->RefNFP.CNPJCPF = s.Texto({"CNPJCPF", "CPF", "CNPJ"});
                r->RefNFP.IE = s.Texto({"IE"});
                r->RefNFP.modelo = s.Texto({"mod", "Modelo"});
                r->RefNFP.serie = s.Int({"Serie"});
                r->RefNFP.nNF = s.Int({"nNF"});
            } else if (e("CTe")) {
                r->refCTe = s.Texto({"refCTe"});
            } else if (e("ECF")) {
                // "modelo" is what the writer writes; "mod" and "ModECF", listed later, still win.
                r->RefECF.modelo = s.Cod({"modelo", "mod", "ModECF"}, "", StrToECFModRef);
                r->RefECF.nECF = s.Texto({"nECF"});
                r->RefECF.nCOO = s.Texto({"nCOO"});
            }
        }
    }

    // Shared by the issuer and the recipient, whose address types have the same field names. The
    // address has no section of its own: its keys sit beside the party's other keys.
    template <typename T>
    static void LerEndereco(const Secao& s, T& end)
    {
        end.xLgr = s.Texto({"xLgr", "Logradouro"});
        // Number and complement are assigned when one of their names has a value, and otherwise
        // keep what the invoice had. The other address fields are overwritten even when their keys
        // are absent.
        if (!s.Branco({"nro"}) || !s.Branco({"Numero"}))
            end.nro = s.Texto({"nro", "Numero"});
        if (!s.Branco({"xCpl"}) || !s.Branco({"Complemento"}))
            end.xCpl = s.Texto({"xCpl", "Complemento"});
        end.xBairro = s.Texto({"xBairro", "Bairro"});
        end.cMun = s.Int({"cMun", "CidadeCod"});
        end.xMun = s.Texto({"xMun", "Cidade"});
        end.UF = s.Texto({"UF"});
        end.CEP = s.Int({"CEP"});
        // The country code and the name below are defaulted separately, so a text that gives a
        // foreign code should give the name too, or it ends up beside BRASIL.
        end.cPais = s.Int({"cPais", "PaisCod"}, 1058);
        end.xPais = s.Texto({"xPais", "Pais"}, QStringLiteral("BRASIL"));
        end.fone = s.Texto({"Fone"});
    }

    // Reads the issuer and then settles the state and municipality of the identification, which
    // depend on the address just read.
    void LerEmitente()
    {
        const Secao s = S(Escolher(ini, QStringLiteral("Emitente"), QStringLiteral("emit")));
        TEmit& e = nfe.Emit;
        e.CNPJCPF = s.Texto({"CNPJCPF", "CNPJ"});
        e.xNome = s.Texto({"xNome", "Razao"});
        e.xFant = s.Texto({"xFant", "Fantasia"});
        e.IE = s.Texto({"IE"});
        e.IEST = s.Texto({"IEST"});
        e.IM = s.Texto({"IM"});
        e.CNAE = s.Texto({"CNAE"});
        e.CRT = s.Cod({"CRT"}, "3", StrToCRT);
        // Has to run before the lines below: UF and cMun of this address are the last fallback for
        // the two codes of the identification.
        LerEndereco(s, e.EnderEmit);
        // The issuer's keys first; the identification's own (where the writer puts them) next;
        // then the state and municipality just read.
        const Secao ide = S(m_ide);
        const int cUFIde = ide.Int({"cUF"}, UFToCodigoUF(e.EnderEmit.UF));
        nfe.Ide.cUF = s.Int({"cUF"}, cUFIde);
        const int cMunIde = ide.Int({"cMunFG"}, e.EnderEmit.cMun);
        // "CidadeCod" is also the address's own key for the municipality, so a single "CidadeCod"
        // in the issuer's section sets both the address and the place of the taxable event.
        nfe.Ide.cMunFG = s.Int({"cMunFG", "CidadeCod"}, cMunIde);
    }

    // Reads a pickup or delivery place, two types with the same field names. The document decides
    // whether the section counts: without one, the other keys are ignored and the target is left
    // untouched.
    template <typename T>
    void LerLocal(const QString& nome, T& l)
    {
        const Secao s = S(nome);
        const QString doc = s.Texto({"CNPJCPF", "CPF", "CNPJ"});
        if (doc.isEmpty())
            return;
        l.CNPJCPF = doc;
        l.xNome = s.Texto({"xNome"});
        l.xLgr = s.Texto({"xLgr"});
        l.nro = s.Texto({"nro"});
        l.xCpl = s.Texto({"xCpl"});
        l.xBairro = s.Texto({"xBairro"});
        l.cMun = s.Int({"cMun"});
        l.xMun = s.Texto({"xMun"});
        l.UF = s.Texto({"UF"});
        l.CEP = s.Int({"CEP"});
        l.cPais = s.Int({"cPais", "PaisCod"}, 1058);
        l.xPais = s.Texto({"xPais", "Pais"}, QStringLiteral("BRASIL"));
        l.fone = s.Texto({"Fone"});
        l.Email = s.Texto({"Email"});
        l.IE = s.Texto({"IE"});
    }

    // Reads the parties other than the issuer: the separate-note group, the recipient, the pickup
    // and delivery places and the parties allowed to fetch the XML.
    void LerPartes()
    {
        const Secao a = S(QStringLiteral("Avulsa"));
        // The CNPJ decides for the group; without it the other keys of the section are not looked
        // at.
        if (!a.Branco({"CNPJ"})) {
            TAvulsa& v = nfe.Avulsa;
            v.CNPJ = a.Texto({"CNPJ"});
            v.xOrgao = a.Texto({"xOrgao"});
            v.matr = a.Texto({"matr"});
            v.xAgente = a.Texto({"xAgente"});
            v.fone = a.Texto({"fone"});
            v.UF = a.Texto({"UF"});
            v.nDAR = a.Texto({"nDAR"});
            v.dEmi = a.Data({"dEmi"});
            v.vDAR = a.Dec({"vDAR"});
            v.repEmi = a.Texto({"repEmi"});
            v.dPag = a.Data({"dPag"});
        }

        const Secao s = S(Escolher(ini, QStringLiteral("Destinatario"), QStringLiteral("dest")));
        TDest& d = nfe.Dest;
        d.idEstrangeiro = s.Texto({"idEstrangeiro"});
        // The order differs from the other document lists: "CPF" stands first and so has the
        // lowest precedence, and a filled "CPF" loses to a "CNPJCPF" or "CNPJ" that is present.
        d.CNPJCPF = s.Texto({"CPF", "CNPJCPF", "CNPJ"});
        d.xNome = s.Texto({"xNome", "NomeRazao"});
        d.indIEDest = s.Cod({"indIEDest"}, "1", StrToindIEDest);
        d.IE = s.Texto({"IE"});
        d.ISUF = s.Texto({"ISUF"});
        d.IM = s.Texto({"IM"});
        d.Email = s.Texto({"Email"});
        LerEndereco(s, d.EnderDest);

        LerLocal(QStringLiteral("Retirada"), nfe.Retirada);
        LerLocal(QStringLiteral("Entrega"), nfe.Entrega);

        for (int n = 1;; ++n) {
            // The document passes through SoDigitos before the test, so a text without digits, the
            // mark FIM among them, ends the list without a separate check.
            const QString doc = SoDigitos(S(QStringLiteral("autXML") + N(n)).Texto({"CNPJCPF", "CPF", "CNPJ"}));
            if (doc.isEmpty())
                break;
            nfe.autXML.New()->CNPJCPF = doc;
        }
    }

    // Reads the item at position i with its dependent groups, whose sections carry the same three
    // digits. Returns false, without having added an item, when the section has no product code or
    // has the end mark.
    bool LerItem(int i)
    {
        const QString ni = N(i);
        const Secao s = S(Escolher(ini, QStringLiteral("Produto") + ni, QStringLiteral("det") + ni));
        QString codigo;
        // A code that is present but empty still makes an item: what ends the list is the absence
        // of both keys or the mark FIM.
        if (!s.Bruto({"cProd", "Codigo"}, codigo) || codigo == QLatin1String("FIM"))
            return false;
        TDetCollectionItem& det = *nfe.Det.New();
        TProd& p = det.Prod;
        // The position in the text is the item number. The nItem key that the writer puts in the
        // section is not read.
        p.nItem = i;
        det.infAdProd = s.Texto({"infAdProd"});
        p.cProd = codigo;
        // Assigned when a name has a value, so a blank barcode leaves what the new product started
        // with. The tax-unit barcode below follows the same rule.
        if (!s.Branco({"cEAN"}) || !s.Branco({"EAN"}))
            p.cEAN = s.Texto({"cEAN", "EAN"});
        p.xProd = s.Texto({"xProd", "Descricao"});
        p.NCM = s.Texto({"NCM"});
        p.CEST = s.Texto({"CEST"});
        p.indEscala = s.Cod({"indEscala"}, "", StrToIndEscala);
        p.CNPJFab = s.Texto({"CNPJFab"});
        p.cBenef = s.Texto({"cBenef"});
        p.EXTIPI = s.Texto({"EXTIPI"});
        p.CFOP = s.Texto({"CFOP"});
        p.uCom = s.Texto({"uCom", "Unidade"});
        p.qCom = s.Dec({"qCom", "Quantidade"});
        p.vUnCom = s.Real({"vUnCom", "ValorUnitario"});
        p.vProd = s.Dec({"vProd", "ValorTotal"});
        if (!s.Branco({"cEANTrib"}))
            p.cEANTrib = s.Texto({"cEANTrib"});
        // The taxable unit, quantity and price default to the commercial ones, so uCom, qCom and
        // vUnCom must already be read: a text with qCom=10 and no qTrib gets qTrib 10.
        p.uTrib = s.Texto({"uTrib"}, p.uCom);
        p.qTrib = s.Dec({"qTrib"}, p.qCom);
        p.vUnTrib = s.Real({"vUnTrib"}, p.vUnCom);
        p.vFrete = s.Dec({"vFrete"});
        p.vSeg = s.Dec({"vSeg"});
        p.vDesc = s.Dec({"vDesc", "ValorDesconto"});
        p.vOutro = s.Dec({"vOutro"});
        p.IndTot = s.Cod({"indTot"}, "1", StrToIndicadorTotal);
        p.xPed = s.Texto({"xPed"});
        p.nItemPed = s.Texto({"nItemPed"});
        p.nFCI = s.Texto({"nFCI"});
        p.nRECOPI = s.Texto({"nRECOPI"});
        // May be replaced further down, where the section impostoDevol gives the same two values.
        det.pDevol = s.Dec({"pDevol"});
        det.vIPIDevol = s.Dec({"vIPIDevol"});
        det.Imposto.vTotTrib = s.Dec({"vTotTrib"});

        for (int n = 1;; ++n) {
            // Item number then position: the second NVE of item 1 is NVE001002. The other lists of
            // an item are named in the same way.
            const Secao v = S(QStringLiteral("NVE") + ni + N(n));
            if (v.Branco({"NVE"}))
                break;
            p.NVE.New()->NVE = v.Texto({"NVE"});
        }
        for (int n = 1;; ++n) {
            const Secao r = S(QStringLiteral("rastro") + ni + N(n));
            if (r.Branco({"nLote"}))
                break;
            TRastroCollectionItem& x = *p.rastro.New();
            x.nLote = r.Texto({"nLote"});
            x.qLote = r.Dec({"qLote"});
            x.dFab = r.Data({"dFab"});
            x.dVal = r.Data({"dVal"});
            x.cAgreg = r.Texto({"cAgreg"});
        }
        LerDI(p, ni);
        for (int n = 1;; ++n) {
            const Secao x = S(QStringLiteral("detExport") + ni + N(n));
            // One of the two keys is enough for an entry, and the list ends when both are missing.
            // The writer skips entries that fail this same test, so that its numbering has no
            // hole.
            if (x.Faltando({"nRE"}) && x.Faltando({"nDraw"}))
                break;
            TdetExportCollectionItem& e = *p.detExport.New();
            e.nDraw = x.Texto({"nDraw"});
            e.nRE = x.Texto({"nRE"});
            e.chNFe = x.Texto({"chNFe"});
            e.qExport = x.Dec({"qExport"});
        }
        const Secao dev = S(QStringLiteral("impostoDevol") + ni);
        // The separate section wins over the product's own keys, but only when it states pDevol;
        // otherwise the values read with the product stay.
        if (!dev.Faltando({"pDevol"})) {
            det.pDevol = dev.Dec({"pDevol"});
            det.vIPIDevol = dev.Dec({"vIPIDevol"});
        }
        LerVeiculo(p.veicProd, ni);
        for (int n = 1;; ++n) {
            const QString nn = ni + N(n);
            // The name is chosen anew for each position, so a list may mix "Medicamento" and "med"
            // sections.
            const Secao m = S(Escolher(ini, QStringLiteral("Medicamento") + nn, QStringLiteral("med") + nn));
            // From layout 3.10 below a medicine has a batch and no ANVISA code.
            if (m.Faltando({"cProdANVISA"}) && m.Faltando({"nLote"}))
                break;
            TmedCollectionItem& x = *p.med.New();
            x.nLote = m.Texto({"nLote"});
            x.cProdANVISA = m.Texto({"cProdANVISA"});
            x.xMotivoIsencao = m.Texto({"xMotivoIsencao"});
            x.qLote = m.Dec({"qLote"});
            x.dFab = m.Data({"dFab"});
            x.dVal = m.Data({"dVal"});
            x.vPMC = m.Dec({"vPMC"});
        }
        for (int n = 1;; ++n) {
            const Secao a = S(QStringLiteral("Arma") + ni + N(n));
            if (a.Faltando({"nSerie"}))
                break;
            TarmaCollectionItem& x = *p.arma.New();
            x.tpArma = a.Cod({"tpArma"}, "0", StrToTipoArma);
            x.nSerie = a.Texto({"nSerie"});
            x.nCano = a.Texto({"nCano"});
            x.descr = a.Texto({"descr"});
        }
        LerCombustivel(p.comb, ni);
        LerImpostos(det.Imposto, ni);
        return true;
    }

    // Reads the import declarations of one item and, inside each, its additions. An addition
    // carries three numbers in its section name: item 1, declaration 2, addition 3 is
    // LADI001002003 or adi001002003.
    void LerDI(TProd& p, const QString& ni)
    {
        for (int n = 1;; ++n) {
            const QString nn = ni + N(n);
            const Secao s = S(QStringLiteral("DI") + nn);
            // Tests for blank alone, so here the mark FIM would be taken as a declaration number
            // and not as the end of the list.
            if (s.Branco({"nDi", "NumeroDI"}))
                break;
            TDICollectionItem& d = *p.DI.New();
            d.nDi = s.Texto({"nDi", "NumeroDI"});
            d.dDi = s.Data({"dDi", "DataRegistroDI"});
            d.xLocDesemb = s.Texto({"xLocDesemb", "LocalDesembaraco"});
            d.UFDesemb = s.Texto({"UFDesemb", "UFDesembaraco"});
            d.dDesemb = s.Data({"dDesemb", "DataDesembaraco"});
            d.cExportador = s.Texto({"cExportador", "CodigoExportador"});
            d.tpViaTransp = s.Cod({"tpViaTransp"}, "", StrToTipoViaTransp);
            d.vAFRMM = s.Dec({"vAFRMM"});
            d.tpIntermedio = s.Cod({"tpIntermedio"}, "", StrToTipoIntermedio);
            d.CNPJ = s.Texto({"CNPJ"});
            d.UFTerceiro = s.Texto({"UFTerceiro"});
            for (int k = 1;; ++k) {
                const QString nk = nn + N(k);
                const Secao a = S(Escolher(ini, QStringLiteral("LADI") + nk, QStringLiteral("adi") + nk));
                if (a.Faltando({"nAdicao", "NumeroAdicao"}))
                    break;
                TAdiCollectionItem& x = *d.adi.New();
                // The test above has made sure of a value, so a failure here means a text that is
                // no whole number; it throws and stops the whole import.
                x.nAdicao = a.IntEstrito({"nAdicao", "NumeroAdicao"});
                // Without a sequence the addition's position in the list serves, counted from 1.
                x.nSeqAdi = a.Int({"nSeqAdi"}, k);
                x.cFabricante = a.Texto({"cFabricante", "CodigoFabricante"});
                x.vDescDI = a.Dec({"vDescDI", "DescontoADI"});
                x.nDraw = a.Texto({"nDraw"});
            }
        }
    }

    void LerVeiculo(TveicProd& v, const QString& ni)
    {
        const Secao s = S(Escolher(ini, QStringLiteral("Veiculo") + ni, QStringLiteral("veicProd") + ni));
        // The chassis number decides whether the item has a vehicle. Without it the group stays as
        // the product was created, and EscreverVeiculo applies the matching rule when writing.
        if (s.Faltando({"Chassi"}))
            return;
        v.tpOP = s.Cod({"tpOP"}, "0", StrToTipoOperacao);
        v.chassi = s.Texto({"Chassi"});
        v.cCor = s.Texto({"cCor"});
        v.xCor = s.Texto({"xCor"});
        v.pot = s.Texto({"pot"});
        v.Cilin = s.Texto({"Cilin", "CM3"});
        v.pesoL = s.Texto({"pesoL"});
        v.pesoB = s.Texto({"pesoB"});
        v.nSerie = s.Texto({"nSerie"});
        v.tpComb = s.Texto({"tpComb"});
        v.nMotor = s.Texto({"nMotor"});
        v.CMT = s.Texto({"CMT", "CMKG"});
        v.dist = s.Texto({"dist"});
        v.anoMod = s.Int({"anoMod"});
        v.anoFab = s.Int({"anoFab"});
        v.tpPint = s.Texto({"tpPint"});
        v.tpVeic = s.Int({"tpVeic"});
        v.espVeic = s.Int({"espVeic"});
        v.VIN = s.Texto({"VIN"});
        v.condVeic = s.Cod({"condVeic"}, "1", StrToCondicaoVeiculo);
        v.cMod = s.Texto({"cMod"});
        v.cCorDENATRAN = s.Texto({"cCorDENATRAN"});
        v.lota = s.Int({"lota"});
        v.tpRest = s.Int({"tpRest"});
    }

    // Reads the fuel group of an item. The ANP product code is the gate for the group and for its
    // satellite sections: CIDE001, encerrante001 or ICMSComb001 are not looked at when item 1 has
    // no such code.
    void LerCombustivel(TComb& c, const QString& ni)
    {
        const Secao s = S(Escolher(ini, QStringLiteral("Combustivel") + ni, QStringLiteral("comb") + ni));
        if (s.Faltando({"cProdANP"}))
            return;
        c.cProdANP = s.Int({"cProdANP"});
        c.pMixGN = s.Dec({"pMixGN"});
        c.descANP = s.Texto({"descANP"});
        c.pGLP = s.Dec({"pGLP"});
        c.pGNn = s.Dec({"pGNn"});
        c.pGNi = s.Dec({"pGNi"});
        c.vPart = s.Dec({"vPart"});
        c.CODIF = s.Texto({"CODIF"});
        c.qTemp = s.Dec({"qTemp"});
        c.UFcons = s.Texto({"UFCons"});
        // This section and the next two have no gate of their own: once the fuel exists, absent
        // keys simply give zero.
        const Secao cide = S(QStringLiteral("CIDE") + ni);
        c.CIDE.qBCProd = cide.Dec({"qBCprod"});
        c.CIDE.vAliqProd = cide.Dec({"vAliqProd"});
        c.CIDE.vCIDE = cide.Dec({"vCIDE"});
        const Secao enc = S(QStringLiteral("encerrante") + ni);
        c.encerrante.nBico = enc.Int({"nBico"});
        c.encerrante.nBomba = enc.Int({"nBomba"});
        c.encerrante.nTanque = enc.Int({"nTanque"});
        c.encerrante.vEncIni = enc.Dec({"vEncIni"});
        c.encerrante.vEncFin = enc.Dec({"vEncFin"});
        const Secao icms = S(QStringLiteral("ICMSComb") + ni);
        c.ICMS.vBCICMS = icms.Dec({"vBCICMS"});
        c.ICMS.vICMS = icms.Dec({"vICMS"});
        c.ICMS.vBCICMSST = icms.Dec({"vBCICMSST"});
        c.ICMS.vICMSST = icms.Dec({"vICMSST"});
        const Secao inter = S(QStringLiteral("ICMSInter") + ni);
        // Here and for ICMSCons the base value is the gate, so a section that holds the tax amount
        // alone is passed over.
        if (!inter.Faltando({"vBCICMSSTDest"})) {
            c.ICMSInter.vBCICMSSTDest = inter.Dec({"vBCICMSSTDest"});
            c.ICMSInter.vICMSSTDest = inter.Dec({"vICMSSTDest"});
        }
        const Secao cons = S(QStringLiteral("ICMSCons") + ni);
        if (!cons.Faltando({"vBCICMSSTCons"})) {
            c.ICMSCons.vBCICMSSTCons = cons.Dec({"vBCICMSSTCons"});
            c.ICMSCons.vICMSSTCons = cons.Dec({"vICMSSTCons"});
            c.ICMSCons.UFcons = cons.Texto({"UFCons"});
        }
    }

    // The pair (ValorBase, Quantidade) decides when either is given, else (vBC, qBCProd): a pair
    // counts when one of its keys is present, unless both are present and empty.
    static bool TemST(const Secao& s)
    {
        const auto par = [&s](const char* a, const char* b, bool& decide) {
            QString va, vb;
            // Both keys are read before anything is decided, since the result depends on the two
            // together. "ValorBase=" alone counts, "ValorBase=" with "Quantidade=" does not, and
            // "ValorBase=" with "Quantidade=5" does.
            const bool ta = s.Bruto({a}, va), tb = s.Bruto({b}, vb);
            decide = ta || tb;
            return decide && !(ta && tb && va.isEmpty() && vb.isEmpty());
        };
        bool decide = false;
        const bool r = par("ValorBase", "Quantidade", decide);
        // Once either of the first two names is present their verdict is final, even a negative
        // one, and the second pair is not consulted.
        if (decide)
            return r;
        return par("vBC", "qBCProd", decide);
    }

    // Reads the taxes of one item, each from its own section and each behind a test of its own. A
    // tax whose test fails keeps the state New() gave it; inside an accepted one, absent amounts
    // become zero.
    void LerImpostos(TImposto& imp, const QString& ni)
    {
        const Secao s = S(QStringLiteral("ICMS") + ni);
        // Either code opens the group: CST belongs to the normal regime and CSOSN to Simples
        // Nacional. The two are then both read, each with its own default.
        if (!s.Faltando({"CST"}) || !s.Faltando({"CSOSN"})) {
            TICMS& c = imp.ICMS;
            c.orig = s.Cod({"orig", "Origem"}, "0", StrToOrigemMercadoria);
            c.CST = s.Cod({"CST"}, "00", StrToCSTIcms);
            c.CSOSN = s.Cod({"CSOSN"}, "", StrToCSOSNIcms);
            c.modBC = s.Cod({"modBC", "Modalidade"}, "0", StrToDeterminacaoBaseIcms);
            c.pRedBC = s.Dec({"pRedBC", "PercentualReducao"});
            c.vBC = s.Dec({"vBC", "ValorBase"});
            c.pICMS = s.Dec({"pICMS", "Aliquota"});
            c.vICMS = s.Dec({"vICMS", "Valor"});
            c.vBCFCP = s.Dec({"vBCFCP", "ValorBaseFCP"});
            c.pFCP = s.Dec({"pFCP", "PercentualFCP"});
            c.vFCP = s.Dec({"vFCP", "ValorFCP"});
            c.modBCST = s.Cod({"modBCST", "ModalidadeST"}, "0", StrToDeterminacaoBaseIcmsST);
            c.pMVAST = s.Dec({"pMVAST", "PercentualMargemST"});
            c.pRedBCST = s.Dec({"pRedBCST", "PercentualReducaoST"});
            c.vBCST = s.Dec({"vBCST", "ValorBaseST"});
            c.pICMSST = s.Dec({"pICMSST", "AliquotaST"});
            c.vICMSST = s.Dec({"vICMSST", "ValorST"});
            c.vBCFCPST = s.Dec({"vBCFCPST", "ValorBaseFCPST"});
            c.pFCPST = s.Dec({"pFCPST", "PercentualFCPST"});
            c.vFCPST = s.Dec({"vFCPST", "ValorFCPST"});
            c.UFST = s.Texto({"UFST"});
            c.pBCOp = s.Dec({"pBCOp"});
            c.vBCSTRet = s.Dec({"vBCSTRet"});
            c.pST = s.Dec({"pST"});
            c.vICMSSTRet = s.Dec({"vICMSSTRet"});
            c.vBCFCPSTRet = s.Dec({"vBCFCPSTRet", "ValorBaseFCPSTRes"});
            c.pFCPSTRet = s.Dec({"pFCPSTRet", "PercentualFCPSTRet"});
            c.vFCPSTRet = s.Dec({"vFCPSTRet", "ValorFCPSTRet"});
            c.motDesICMS = s.Cod({"motDesICMS"}, "0", StrToMotivoDesoneracaoICMS);
            c.pCredSN = s.Dec({"pCredSN"});
            c.vCredICMSSN = s.Dec({"vCredICMSSN"});
            c.vBCSTDest = s.Dec({"vBCSTDest"});
            c.vICMSSTDest = s.Dec({"vICMSSTDest"});
            c.vICMSDeson = s.Dec({"vICMSDeson"});
            c.vICMSOp = s.Dec({"vICMSOp"});
            c.pDif = s.Dec({"pDif"});
            c.vICMSDif = s.Dec({"vICMSDif"});
            c.pRedBCEfet = s.Dec({"pRedBCEfet"});
            c.vBCEfet = s.Dec({"vBCEfet"});
            c.pICMSEfet = s.Dec({"pICMSEfet"});
            c.vICMSEfet = s.Dec({"vICMSEfet"});
            c.vICMSSubstituto = s.Dec({"vICMSSubstituto"});
        }

        const Secao u = S(QStringLiteral("ICMSUFDest") + ni);
        // A base of "0" passes the test, because only a blank value or FIM counts as missing. The
        // writer puts this section for every item, so zeros come back as zeros.
        if (!u.Faltando({"vBCUFDest"})) {
            TICMSUFDest& d = imp.ICMSUFDest;
            d.vBCUFDest = u.Dec({"vBCUFDest"});
            d.vBCFCPUFDest = u.Dec({"vBCFCPUFDest"});
            d.pFCPUFDest = u.Dec({"pFCPUFDest"});
            d.pICMSUFDest = u.Dec({"pICMSUFDest"});
            d.pICMSInter = u.Dec({"pICMSInter"});
            d.pICMSInterPart = u.Dec({"pICMSInterPart"});
            d.vFCPUFDest = u.Dec({"vFCPUFDest"});
            d.vICMSUFDest = u.Dec({"vICMSUFDest"});
            d.vICMSUFRemet = u.Dec({"vICMSUFRemet"});
        }

        const Secao ipi = S(QStringLiteral("IPI") + ni);
        if (!ipi.Faltando({"CST"})) {
            TIPI& x = imp.IPI;
            bool ok = false;
            // Called directly and not through Cod because the flag matters: with an unknown code
            // the field takes the conversion's result, while the rest of the group stays
            // untouched.
            x.CST = StrToCstIpi(ok, ipi.Texto({"CST"}));
            if (ok) {
                x.clEnq = ipi.Texto({"clEnq", "ClasseEnquadramento"});
                x.CNPJProd = ipi.Texto({"CNPJProd", "CNPJProdutor"});
                x.cSelo = ipi.Texto({"cSelo", "CodigoSeloIPI"});
                x.qSelo = ipi.Int({"qSelo", "QuantidadeSelos"});
                x.cEnq = ipi.Texto({"cEnq", "CodigoEnquadramento"});
                x.vBC = ipi.Dec({"vBC", "ValorBase"});
                x.qUnid = ipi.Dec({"qUnid", "Quantidade"});
                x.vUnid = ipi.Dec({"vUnid", "ValorUnidade"});
                x.pIPI = ipi.Dec({"pIPI", "Aliquota"});
                x.vIPI = ipi.Dec({"vIPI", "Valor"});
            }
        }

        const Secao ii = S(QStringLiteral("II") + ni);
        // The base is what makes the group count; without it the customs expenses, the tax and the
        // IOF in the section are ignored.
        if (!ii.Faltando({"vBC", "ValorBase"})) {
            imp.II.vBc = ii.Dec({"vBC", "ValorBase"});
            imp.II.vDespAdu = ii.Dec({"vDespAdu", "ValorDespAduaneiras"});
            imp.II.vII = ii.Dec({"vII", "ValorII"});
            imp.II.vIOF = ii.Dec({"vIOF", "ValorIOF"});
        }

        const Secao pis = S(QStringLiteral("PIS") + ni);
        if (!pis.Faltando({"CST"})) {
            bool ok = false;
            // Same rule as for IPI: an unknown code keeps the amounts out. When the code is known
            // each amount is read whatever the code is, and those the writer left out for it come
            // back as zero.
            imp.PIS.CST = StrToCstPis(ok, pis.Texto({"CST"}));
            if (ok) {
                imp.PIS.vBC = pis.Dec({"vBC", "ValorBase"});
                imp.PIS.pPIS = pis.Dec({"pPIS", "Aliquota"});
                imp.PIS.qBCProd = pis.Dec({"qBCProd", "Quantidade"});
                imp.PIS.vAliqProd = pis.Dec({"vAliqProd", "ValorAliquota"});
                imp.PIS.vPIS = pis.Dec({"vPIS", "Valor"});
            }
        }
        const Secao pisst = S(QStringLiteral("PISST") + ni);
        // Substitution has no CST to go by, so the presence of a base or a quantity decides.
        if (TemST(pisst)) {
            imp.PISST.vBc = pisst.Dec({"vBC", "ValorBase"});
            imp.PISST.pPis = pisst.Dec({"pPis", "AliquotaPerc"});
            imp.PISST.qBCProd = pisst.Dec({"qBCProd", "Quantidade"});
            imp.PISST.vAliqProd = pisst.Dec({"vAliqProd", "AliquotaValor"});
            imp.PISST.vPIS = pisst.Dec({"vPIS", "ValorPISST"});
        }

        const Secao cof = S(QStringLiteral("COFINS") + ni);
        if (!cof.Faltando({"CST"})) {
            bool ok = false;
            imp.COFINS.CST = StrToCstCofins(ok, cof.Texto({"CST"}));
            if (ok) {
                imp.COFINS.vBC = cof.Dec({"vBC", "ValorBase"});
                imp.COFINS.pCOFINS = cof.Dec({"pCOFINS", "Aliquota"});
                imp.COFINS.qBCProd = cof.Dec({"qBCProd", "Quantidade"});
                imp.COFINS.vAliqProd = cof.Dec({"vAliqProd", "ValorAliquota"});
                imp.COFINS.vCOFINS = cof.Dec({"vCOFINS", "Valor"});
            }
        }
        const Secao cofst = S(QStringLiteral("COFINSST") + ni);
        if (TemST(cofst)) {
            imp.COFINSST.vBC = cofst.Dec({"vBC", "ValorBase"});
            imp.COFINSST.pCOFINS = cofst.Dec({"pCOFINS", "AliquotaPerc"});
            imp.COFINSST.qBCProd = cofst.Dec({"qBCProd", "Quantidade"});
            imp.COFINSST.vAliqProd = cofst.Dec({"vAliqProd", "AliquotaValor"});
            imp.COFINSST.vCOFINS = cofst.Dec({"vCOFINS", "ValorCOFINSST"});
        }

        const Secao iss = S(QStringLiteral("ISSQN") + ni);
        // The service tax needs a base above zero, not just a key: "vBC=0" leaves the group as it
        // was. The writer tests the same condition, so a group without a base is neither written
        // nor read.
        if (!iss.Faltando({"vBC", "ValorBase"}) && iss.Dec({"vBC", "ValorBase"}) > plat::Decimal(0)) {
            TISSQN& x = imp.ISSQN;
            x.vBC = iss.Dec({"vBC", "ValorBase"});
            x.vAliq = iss.Dec({"vAliq", "Aliquota"});
            x.vISSQN = iss.Dec({"vISSQN", "ValorISSQN"});
            // Once there is a service base the municipality is compulsory: an absent, empty or
            // non-numeric code throws and stops the import.
            x.cMunFG = iss.IntObrigatorio({"cMunFG", "MunicipioFatoGerador"});
            x.cListServ = iss.Texto({"cListServ", "CodigoServico"});
            x.cSitTrib = iss.Cod({"cSitTrib"}, "", StrToISSQNcSitTrib);
            x.vDeducao = iss.Dec({"vDeducao", "ValorDeducao"});
            x.vOutro = iss.Dec({"vOutro", "ValorOutro"});
            x.vDescIncond = iss.Dec({"vDescIncond", "ValorDescontoIncondicional"});
            x.vDescCond = iss.Dec({"vDescCond", "vDescontoCondicional"});
            x.vISSRet = iss.Dec({"vISSRet", "ValorISSRetido"});
            x.indISS = iss.Cod({"indISS"}, "", StrToindISS);
            x.cServico = iss.Texto({"cServico"});
            x.cMun = iss.Int({"cMun"});
            x.cPais = iss.Int({"cPais"}, 1058);
            x.nProcesso = iss.Texto({"nProcesso"});
            x.indIncentivo = iss.Cod({"indIncentivo"}, "", StrToindIncentivo);
        }
    }

    // Reads the totals as the text states them. Nothing is summed from the items and nothing is
    // compared with them.
    void LerTotais()
    {
        const Secao s = S(QStringLiteral("Total"));
        TICMSTot& t = nfe.Total.ICMSTot;
        t.vBC = s.Dec({"vBC", "BaseICMS"});
        t.vICMS = s.Dec({"vICMS", "ValorICMS"});
        t.vICMSDeson = s.Dec({"vICMSDeson"});
        t.vFCP = s.Dec({"vFCP", "ValorFCP"});
        t.vBCST = s.Dec({"vBCST", "BaseICMSSubstituicao"});
        t.vST = s.Dec({"vST", "ValorICMSSubstituicao"});
        t.vFCPST = s.Dec({"vFCPST", "ValorFCPST"});
        t.vFCPSTRet = s.Dec({"vFCPSTRet", "ValorFCPSTRet"});
        t.vProd = s.Dec({"vProd", "ValorProduto"});
        t.vFrete = s.Dec({"vFrete", "ValorFrete"});
        t.vSeg = s.Dec({"vSeg", "ValorSeguro"});
        t.vDesc = s.Dec({"vDesc", "ValorDesconto"});
        t.vII = s.Dec({"vII", "ValorII"});
        t.vIPI = s.Dec({"vIPI", "ValorIPI"});
        t.vIPIDevol = s.Dec({"vIPIDevol", "ValorIPIDevol"});
        t.vPIS = s.Dec({"vPIS", "ValorPIS"});
        t.vCOFINS = s.Dec({"vCOFINS", "ValorCOFINS"});
        t.vOutro = s.Dec({"vOutro", "ValorOutrasDespesas"});
        t.vNF = s.Dec({"vNF", "ValorNota"});
        t.vTotTrib = s.Dec({"vTotTrib"});
        t.vFCPUFDest = s.Dec({"vFCPUFDest"});
        t.vICMSUFDest = s.Dec({"vICMSUFDest"});
        t.vICMSUFRemet = s.Dec({"vICMSUFRemet"});

        const Secao iss = S(QStringLiteral("ISSQNtot"));
        TISSQNtot& x = nfe.Total.ISSQNtot;
        // A key of the section Total wins over the section's own.
        const auto comTotal = [&](const char* propria, const char* deTotal) {
            // Presence decides, not the amount: "ValorServicos=0" in Total gives 0 even when
            // ISSQNtot has vServ=100. The writer does not put these names in Total, so its own
            // texts take the values from ISSQNtot.
            return s.Tem(deTotal) ? s.Dec({deTotal}) : iss.Dec({propria});
        };
        x.vServ = comTotal("vServ", "ValorServicos");
        x.vBC = comTotal("vBC", "ValorBaseISS");
        x.vISS = comTotal("vISS", "ValorISSQN");
        x.vPIS = comTotal("vPIS", "ValorPISISS");
        x.vCOFINS = comTotal("vCOFINS", "ValorCONFINSISS");
        x.dCompet = iss.Data({"dCompet"});
        x.vDeducao = iss.Dec({"vDeducao"});
        x.vOutro = iss.Dec({"vOutro"});
        x.vDescIncond = iss.Dec({"vDescIncond"});
        x.vDescCond = iss.Dec({"vDescCond"});
        x.vISSRet = iss.Dec({"vISSRet"});
        x.cRegTrib = iss.Cod({"cRegTrib"}, "1", StrToRegTribISSQN);

        const Secao r = S(QStringLiteral("retTrib"));
        TretTrib& rt = nfe.Total.retTrib;
        rt.vRetPIS = r.Dec({"vRetPIS"});
        rt.vRetCOFINS = r.Dec({"vRetCOFINS"});
        rt.vRetCSLL = r.Dec({"vRetCSLL"});
        rt.vBCIRRF = r.Dec({"vBCIRRF"});
        rt.vIRRF = r.Dec({"vIRRF"});
        rt.vBCRetPrev = r.Dec({"vBCRetPrev"});
        rt.vRetPrev = r.Dec({"vRetPrev"});
    }

    // Reads freight, carrier, retained tax and vehicle from a single section, then the trailers,
    // and the volumes with the seals of each.
    void LerTransporte()
    {
        const Secao s = S(Escolher(ini, QStringLiteral("Transportador"), QStringLiteral("transp")));
        TTransp& t = nfe.Transp;
        t.modFrete = s.Cod({"modFrete", "FretePorConta"}, "0", StrToModalidadeFrete);
        t.Transporta.CNPJCPF = s.Texto({"CNPJCPF"});
        t.Transporta.xNome = s.Texto({"xNome", "NomeRazao"});
        t.Transporta.IE = s.Texto({"IE"});
        t.Transporta.xEnder = s.Texto({"xEnder", "Endereco"});
        t.Transporta.xMun = s.Texto({"xMun", "Cidade"});
        t.Transporta.UF = s.Texto({"UF"});
        t.retTransp.vServ = s.Dec({"vServ", "ValorServico"});
        t.retTransp.vBCRet = s.Dec({"vBCRet", "ValorBase"});
        t.retTransp.pICMSRet = s.Dec({"pICMSRet", "Aliquota"});
        t.retTransp.vICMSRet = s.Dec({"vICMSRet", "Valor"});
        t.retTransp.CFOP = s.Texto({"CFOP"});
        // "CidadeCod" is accepted here for the municipality of the retained tax; the carrier's own
        // city is read by name only.
        t.retTransp.cMunFG = s.Int({"cMunFG", "CidadeCod"});
        t.veicTransp.placa = s.Texto({"Placa"});
        t.veicTransp.UF = s.Texto({"UFPlaca"});
        t.veicTransp.RNTC = s.Texto({"RNTC"});
        t.vagao = s.Texto({"vagao"});
        t.balsa = s.Texto({"balsa"});

        for (int n = 1;; ++n) {
            const Secao r = S(QStringLiteral("Reboque") + N(n));
            if (r.Faltando({"placa"}))
                break;
            TreboqueCollectionItem& x = *t.Reboque.New();
            x.placa = r.Texto({"placa"});
            x.UF = r.Texto({"UF"});
            x.RNTC = r.Texto({"RNTC"});
        }
        for (int n = 1;; ++n) {
            const QString nn = N(n);
            const Secao v = S(Escolher(ini, QStringLiteral("Volume") + nn, QStringLiteral("vol") + nn));
            // No single key identifies a volume, so the list ends when all of these are blank; a
            // volume with nothing but a gross weight counts. The test is for blank, so FIM is not
            // an end mark here.
            if (v.Branco({"qVol", "Quantidade"}) && v.Branco({"esp", "Especie"}) && v.Branco({"Marca"}) &&
                v.Branco({"nVol", "Numeracao"}) && v.Branco({"pesoL", "PesoLiquido"}) && v.Branco({"pesoB", "PesoBruto"}))
                break;
            TVolCollectionItem& x = *t.Vol.New();
            // A volume without the key has quantity 0, but a key that is present must hold a whole
            // number: "qVol=" or "qVol=2,5" throws.
            x.qVol = v.IntEstrito({"qVol", "Quantidade"});
            x.esp = v.Texto({"esp", "Especie"});
            x.marca = v.Texto({"Marca"});
            x.nVol = v.Texto({"nVol", "Numeracao"});
            x.pesoL = v.Dec({"pesoL", "PesoLiquido"});
            x.pesoB = v.Dec({"pesoB", "PesoBruto"});
            for (int l = 1;; ++l) {
                const QString nl = nn + N(l);
                // Volume number then seal number: the first seal of volume 2 is lacres002001 or
                // Lacre002001, the second name being the one the writer uses.
                const Secao c = S(Escolher(ini, QStringLiteral("lacres") + nl, QStringLiteral("Lacre") + nl));
                if (c.Faltando({"nLacre"}))
                    break;
                x.Lacres.New()->nLacre = c.Texto({"nLacre"});
            }
        }
    }

    // Reads the bill, its instalments and the payments. The bill has no gate and is overwritten
    // even when its section is absent, giving empty texts and zeros.
    void LerCobrancaEPagamentos()
    {
        const Secao f = S(Escolher(ini, QStringLiteral("Fatura"), QStringLiteral("fat")));
        TFat& fat = nfe.Cobr.Fat;
        fat.nFat = f.Texto({"nFat", "Numero"});
        fat.vOrig = f.Dec({"vOrig", "ValorOriginal"});
        fat.vDesc = f.Dec({"vDesc", "ValorDesconto"});
        fat.vLiq = f.Dec({"vLiq", "ValorLiquido"});
        for (int n = 1;; ++n) {
            const QString nn = N(n);
            const Secao d = S(Escolher(ini, QStringLiteral("Duplicata") + nn, QStringLiteral("dup") + nn));
            if (d.Faltando({"nDup", "Numero"}))
                break;
            TDupCollectionItem& x = *nfe.Cobr.Dup.New();
            x.nDup = d.Texto({"nDup", "Numero"});
            x.dVenc = d.Data({"dVenc", "DataVencimento"});
            x.vDup = d.Dec({"vDup", "Valor"});
        }
        for (int n = 1;; ++n) {
            const Secao p = S(QStringLiteral("pag") + N(n));
            // The payment form decides whether the entry exists; an amount without a form ends the
            // list.
            if (p.Faltando({"tpag"}))
                break;
            TpagCollectionItem& x = *nfe.pag.New();
            x.tPag = p.Cod({"tpag"}, "", StrToFormaPagamento);
            x.vPag = p.Dec({"vPag"});
            x.indPag = p.Cod({"indPag"}, "0", StrToIndicadorPagamento);
            x.tpIntegra = p.Cod({"tpIntegra"}, "", StrTotpIntegra);
            x.CNPJ = p.Texto({"CNPJ"});
            x.tBand = p.Cod({"tBand"}, "99", StrToBandeiraCartao);
            x.cAut = p.Texto({"cAut"});
            // The change belongs to the list and not to one payment, so each section read replaces
            // it and the last one decides. The writer matches this by putting it in the last
            // payment alone.
            nfe.pag.vTroco = p.Dec({"vTroco"});
        }
    }

    // Adds one remark to either list, the taxpayer's or the tax office's. The caller has already
    // checked the field name, so the entry is added without a test.
    template <typename L>
    static void LerObservacoes(const Secao& s, L& lista)
    {
        auto& x = *lista.New();
        x.xCampo = s.Texto({"xCampo", "Campo"});
        x.xTexto = s.Texto({"xTexto", "Texto"});
    }

    // Reads what closes the invoice: additional information, remarks, referenced proceedings,
    // export, purchase, sugar cane and the technical contact.
    void LerFechamento()
    {
        const Secao s = S(Escolher(ini, QStringLiteral("DadosAdicionais"), QStringLiteral("infAdic")));
        TInfAdic& a = nfe.InfAdic;
        a.infAdFisco = s.Texto({"infAdFisco", "Fisco"});
        a.infCpl = s.Texto({"infCpl", "Complemento"});
        for (int n = 1;; ++n) {
            // The numbered InfAdic001 is a remark, while infAdic without a number, read above, is
            // the section of additional information.
            const Secao o = S(Escolher(ini, QStringLiteral("obsCont") + N(n), QStringLiteral("InfAdic") + N(n)));
            if (o.Faltando({"xCampo", "Campo"}))
                break;
            LerObservacoes(o, a.obsCont);
        }
        for (int n = 1;; ++n) {
            const Secao o = S(QStringLiteral("obsFisco") + N(n));
            if (o.Faltando({"xCampo", "Campo"}))
                break;
            LerObservacoes(o, a.obsFisco);
        }
        for (int n = 1;; ++n) {
            const Secao p = S(QStringLiteral("procRef") + N(n));
            if (p.Faltando({"nProc"}))
                break;
            TprocRefCollectionItem& x = *a.procRef.New();
            x.nProc = p.Texto({"nProc"});
            x.indProc = p.Cod({"indProc"}, "0", StrToIndicadorProcesso);
        }

        const Secao e = S(QStringLiteral("exporta"));
        // Either state code opens the export group; a text that gives only the places leaves it
        // unread.
        if (!e.Branco({"UFSaidaPais"}) || !e.Branco({"UFembarq"})) {
            nfe.exporta.UFembarq = e.Texto({"UFembarq"});
            nfe.exporta.xLocEmbarq = e.Texto({"xLocEmbarq"});
            nfe.exporta.UFSaidaPais = e.Texto({"UFSaidaPais"});
            nfe.exporta.xLocExporta = e.Texto({"xLocExporta"});
            nfe.exporta.xLocDespacho = e.Texto({"xLocDespacho"});
        }
        const Secao c = S(QStringLiteral("compra"));
        if (!c.Branco({"xNEmp"}) || !c.Branco({"xPed"}) || !c.Branco({"xCont"})) {
            nfe.compra.xNEmp = c.Texto({"xNEmp"});
            nfe.compra.xPed = c.Texto({"xPed"});
            nfe.compra.xCont = c.Texto({"xCont"});
        }

        // The cane group has no gate: its fields are overwritten from the section, with empty
        // texts and zeros when the section is absent.
        const Secao k = S(QStringLiteral("cana"));
        TCana& cana = nfe.cana;
        cana.safra = k.Texto({"safra"});
        cana.ref = k.Texto({"ref"});
        cana.qTotMes = k.Real({"qTotMes"});
        cana.qTotAnt = k.Real({"qTotAnt"});
        cana.qTotGer = k.Real({"qTotGer"});
        cana.vFor = k.Dec({"vFor"});
        cana.vTotDed = k.Dec({"vTotDed"});
        cana.vLiqFor = k.Dec({"vLiqFor"});
        for (int n = 1;; ++n) {
            const Secao d = S(QStringLiteral("forDia") + N(n));
            if (d.Faltando({"dia"}))
                break;
            TForDiaCollectionItem& x = *cana.fordia.New();
            // The loop test has already ruled out a missing value, so what fails here is a day
            // that is no whole number, and it throws.
            x.dia = d.IntEstrito({"dia"});
            x.qtde = d.Dec({"qtde"});
        }
        for (int n = 1;; ++n) {
            const Secao d = S(QStringLiteral("deduc") + N(n));
            if (d.Faltando({"xDed"}))
                break;
            TDeducCollectionItem& x = *cana.deduc.New();
            x.xDed = d.Texto({"xDed"});
            x.vDed = d.Dec({"vDed"});
        }

        const Secao r = S(QStringLiteral("infRespTec"));
        // A single key of whatever name is enough; the fields without a key then become empty.
        // With no section at all, a contact already in the invoice stays.
        if (r.Existe()) {
            nfe.infRespTec.CNPJ = r.Texto({"CNPJ"});
            nfe.infRespTec.xContato = r.Texto({"xContato"});
            nfe.infRespTec.email = r.Texto({"email"});
            nfe.infRespTec.fone = r.Texto({"fone"});
        }
    }

    // These three are references to the caller's objects, so a Leitor must not outlive the call
    // that made it; LerIni uses it as a temporary.
    const TMemIniFile& ini;
    TNFe& nfe;
    const TNFeIniPadroes& padroes;
    // The identification section read, where the writer puts the state and the municipality.
    QString m_ide;
};

// ---- Writing ---------------------------------------------------------------------------------------

// The keys of one section, in the order written.
class Escrita {
public:
    Escrita(TMemIniFile& ini, const QString& nome) : m_ini(ini), m_nome(nome) {}

    void T(const char* chave, const QString& valor) { m_ini.WriteString(m_nome, QLatin1String(chave), valor); }
    // The typed writers only choose a text form and pass it to T, so TMemIniFile sees nothing but
    // text.
    void I(const char* chave, int valor) { T(chave, QString::number(valor)); }
    void D(const char* chave, const plat::Decimal& valor) { T(chave, TNFeIni::DecimalParaTexto(valor)); }
    void R(const char* chave, double valor) { T(chave, TNFeIni::RealParaTexto(valor)); }
    void DH(const char* chave, const QDateTime& valor) { T(chave, TNFeIni::DataHoraParaTexto(valor)); }
    // The form for moments of the invoice itself: with the state at hand, the text can keep an
    // offset that differs from the state's. The form without a state drops the offset.
    void DH(const char* chave, const QDateTime& valor, const QString& uf) { T(chave, TNFeIni::DataHoraParaTexto(valor, uf)); }
    void DT(const char* chave, const QDateTime& valor) { T(chave, TNFeIni::DataParaTexto(valor)); }

private:
    // The INI belongs to the Escritor. Two Escrita objects may be open at once, as in
    // EscreverItem, since each knows its own section name.
    TMemIniFile& m_ini;
    QString m_nome;
};

// Strictly above zero: zero and negative amounts both answer false, so a group tested with it is
// left out when it holds nothing else.
bool Positivo(const plat::Decimal& v) { return v > plat::Decimal(0); }

// Builds the INI text of one invoice. It mirrors Leitor in its section names and in the tests that
// decide whether a group is written, so a change to a key or a gate here needs the same change
// there. Several names differ from the reader's in case alone, such as NFRef and NFref, so the
// round trip depends on TMemIniFile finding names without regard to case.
class Escritor {
public:
    explicit Escritor(const TNFe& nfe) : nfe(nfe) {}

    QString Gerar()
    {
        // First of all, so that a list that is too long throws before a single section is written.
        VerificarListas();
        EscreverIdentificacao();
        EscreverPartes();
        // The section number is the position in the list, from 001, whatever nItem says; the
        // reader numbers the items by that position.
        for (qsizetype i = 0; i < nfe.Det.Count(); ++i)
            EscreverItem(nfe.Det[i], N(i + 1));
        EscreverTotais();
        EscreverTransporte();
        EscreverCobrancaEPagamentos();
        EscreverFechamento();
        return ini.Texto(false);
    }

private:
    Escrita S(const QString& nome) { return Escrita(ini, nome); }

    // Three digits carry at most 999 entries: a longer list would be cut on reading, so nothing is written.
    static void Limite(qsizetype n, const char* prefixo)
    {
        // 999 entries pass and 1000 throw. N would give "1000" for that one, four digits where the
        // section names count on three a level.
        if (n > 999)
            throw ZIZOrUDiZavirevir(QStringLiteral("Lista %1 com mais de 999 entradas.").arg(QLatin1String(prefixo)));
    }

    // Walks the numbered lists, the nested ones included: the additions inside each declaration
    // and the seals inside each volume. A new numbered list in the writer needs its line here, or
    // it would go out without a limit.
    void VerificarListas() const
    {
        Limite(nfe.Ide.NFref.Count(), "NFRef");
        Limite(nfe.autXML.Count(), "autXML");
        Limite(nfe.Det.Count(), "Produto");
        for (qsizetype i = 0; i < nfe.Det.Count(); ++i) {
            const TProd& p = nfe.Det[i].Prod;
            Limite(p.NVE.Count(), "NVE");
            Limite(p.rastro.Count(), "Rastro");
            Limite(p.DI.Count(), "DI");
            for (qsizetype d = 0; d < p.DI.Count(); ++d)
                Limite(p.DI[d].adi.Count(), "LADI");
            Limite(p.detExport.Count(), "detExport");
            Limite(p.med.Count(), "Medicamento");
            Limite(p.arma.Count(), "Arma");
        }
        Limite(nfe.Transp.Reboque.Count(), "Reboque");
        Limite(nfe.Transp.Vol.Count(), "Volume");
        for (qsizetype v = 0; v < nfe.Transp.Vol.Count(); ++v)
            Limite(nfe.Transp.Vol[v].Lacres.Count(), "Lacre");
        Limite(nfe.Cobr.Dup.Count(), "Duplicata");
        Limite(nfe.pag.Count(), "pag");
        Limite(nfe.InfAdic.obsCont.Count(), "InfAdic");
        Limite(nfe.InfAdic.obsFisco.Count(), "ObsFisco");
        Limite(nfe.InfAdic.procRef.Count(), "procRef");
        Limite(nfe.cana.fordia.Count(), "forDia");
        Limite(nfe.cana.deduc.Count(), "deduc");
    }

    // Writes the version, the identification and the referenced documents. Where the reader knows
    // several names for a key, one of them is written, such as "Codigo" for cNF and "Modelo" for
    // the model.
    void EscreverIdentificacao()
    {
        Escrita inf = S(QStringLiteral("infNFe"));
        // The identifier goes out for whoever reads the text; Leitor does not take it back.
        inf.T("ID", nfe.infNFe.ID);
        inf.R("Versao", nfe.infNFe.Versao());

        const TIde& ide = nfe.Ide;
        Escrita s = S(QStringLiteral("Identificacao"));
        // The state code and the municipality below are written in this section, not in the
        // issuer's. LerEmitente finds them through m_ide, unless the issuer's section has keys of
        // its own for them.
        s.I("cUF", ide.cUF);
        s.I("Codigo", ide.cNF);
        s.T("natOp", ide.natOp);
        s.T("indPag", IndicadorPagamentoToStr(ide.indPag));
        s.I("Modelo", ide.modelo);
        s.I("Serie", ide.serie);
        s.I("nNF", ide.nNF);
        // The state of the invoice sets which offset counts as the normal one for the dates below.
        const QString uf = CodigoUFToUF(ide.cUF);
        s.DH("dEmi", ide.dEmi, uf);
        s.DH("dSaiEnt", ide.dSaiEnt, uf);
        s.T("tpNF", TipoNFeToStr(ide.tpNF));
        s.T("idDest", DestinoOperacaoToStr(ide.idDest));
        s.I("cMunFG", ide.cMunFG);
        s.T("tpAmb", TipoAmbienteToStr(ide.tpAmb));
        s.T("tpImp", TipoImpressaoToStr(ide.tpImp));
        s.T("tpemis", TipoEmissaoToStr(ide.tpEmis));
        s.T("finNFe", FinalidadeNFeToStr(ide.finNFe));
        s.T("indFinal", ConsumidorFinalToStr(ide.indFinal));
        s.T("indPres", PresencaCompradorToStr(ide.indPres));
        s.T("procEmi", ProcessoEmissaoToStr(ide.procEmi));
        s.T("verProc", ide.verProc);
        // With its time: a contingency entry is a moment, and the reader takes it as one.
        s.DH("dhCont", ide.dhCont, uf);
        s.T("xJust", ide.xJust);

        for (qsizetype n = 0; n < ide.NFref.Count(); ++n) {
            const TNFrefCollectionItem& r = ide.NFref[n];
            const QString nome = QStringLiteral("NFRef") + N(n + 1);
            Escrita e = S(nome);
            // The first identifying field that is filled decides the type, and just that group is
            // written. Tipo goes along so that the reader need not infer it from the keys.
            if (!r.refNFe.trimmed().isEmpty()) {
                e.T("Tipo", QStringLiteral("NFe"));
                e.T("refNFe", r.refNFe);
            } else if (!r.RefNF.CNPJ.trimmed().isEmpty()) {
                e.T("Tipo", QStringLiteral("NF"));
                e.I("cUF", r.RefNF.cUF);
                e.T("AAMM", r.RefNF.AAMM);
                e.T("CNPJ", r.RefNF.CNPJ);
                e.I("Modelo", r.RefNF.modelo);
                e.I("Serie", r.RefNF.serie);
                e.I("nNF", r.RefNF.nNF);
            } else if (!r.RefNFP.CNPJCPF.trimmed().isEmpty()) {
                e.T("Tipo", QStringLiteral("NFP"));
                e.I("cUF", r.RefNFP.cUF);
                e.T("AAMM", r.RefNFP.AAMM);
                // Goes under "CNPJ" even when the document is a CPF; the reader takes that key
                // into the same field, and the stated type keeps the entry from being read as a
                // plain NF.
                e.T("CNPJ", r.RefNFP.CNPJCPF);
                e.T("IE", r.RefNFP.IE);
                e.T("Modelo", r.RefNFP.modelo);
                e.I("Serie", r.RefNFP.serie);
                e.I("nNF", r.RefNFP.nNF);
            } else if (!r.refCTe.trimmed().isEmpty()) {
                e.T("Tipo", QStringLiteral("CTe"));
                e.T("refCTe", r.refCTe);
            } else if (!r.RefECF.nCOO.trimmed().isEmpty()) {
                e.T("Tipo", QStringLiteral("ECF"));
                e.T("modelo", ECFModRefToStr(r.RefECF.modelo));
                e.T("nECF", r.RefECF.nECF);
                e.T("nCOO", r.RefECF.nCOO);
            }
        }
    }

    // Counterpart of LerEndereco: adds the address to the section already open for the party,
    // which is why it takes the Escrita and not a name.
    template <typename T>
    static void EscreverEndereco(Escrita& s, const T& e)
    {
        s.T("xLgr", e.xLgr);
        s.T("nro", e.nro);
        s.T("xCpl", e.xCpl);
        s.T("xBairro", e.xBairro);
        s.I("cMun", e.cMun);
        s.T("xMun", e.xMun);
        s.T("UF", e.UF);
        s.I("CEP", e.CEP);
        s.I("cPais", e.cPais);
        s.T("xPais", e.xPais);
        s.T("Fone", e.fone);
    }

    template <typename T>
    void EscreverLocal(const QString& nome, const T& l)
    {
        // Without a document nothing is written. LerLocal would ignore such a section anyway.
        if (l.CNPJCPF.isEmpty())
            return;
        Escrita s = S(nome);
        s.T("CNPJCPF", l.CNPJCPF);
        s.T("xLgr", l.xLgr);
        s.T("nro", l.nro);
        s.T("xCpl", l.xCpl);
        s.T("xBairro", l.xBairro);
        s.I("cMun", l.cMun);
        s.T("xMun", l.xMun);
        s.T("UF", l.UF);
        s.T("xNome", l.xNome);
        s.I("CEP", l.CEP);
        s.I("cPais", l.cPais);
        s.T("xPais", l.xPais);
        s.T("Fone", l.fone);
        s.T("Email", l.Email);
        s.T("IE", l.IE);
    }

    // Writes the issuer, the separate-note group, the recipient, the two places and the authorised
    // documents. Issuer and recipient are written even when their fields are empty.
    void EscreverPartes()
    {
        const TEmit& e = nfe.Emit;
        Escrita s = S(QStringLiteral("Emitente"));
        s.T("CNPJCPF", e.CNPJCPF);
        s.T("xNome", e.xNome);
        s.T("xFant", e.xFant);
        s.T("IE", e.IE);
        s.T("IEST", e.IEST);
        s.T("IM", e.IM);
        s.T("CNAE", e.CNAE);
        s.T("CRT", CRTToStr(e.CRT));
        EscreverEndereco(s, e.EnderEmit);

        const TAvulsa& a = nfe.Avulsa;
        // The same gate as in LerPartes: a group without its CNPJ would not be read back.
        if (!a.CNPJ.isEmpty()) {
            Escrita v = S(QStringLiteral("Avulsa"));
            v.T("CNPJ", a.CNPJ);
            v.T("xOrgao", a.xOrgao);
            v.T("matr", a.matr);
            v.T("xAgente", a.xAgente);
            v.T("fone", a.fone);
            v.T("UF", a.UF);
            v.T("nDAR", a.nDAR);
            // Date alone, without the time of day; the payment date below is treated in the same
            // way.
            v.DT("dEmi", a.dEmi);
            v.D("vDAR", a.vDAR);
            v.T("repEmi", a.repEmi);
            v.DT("dPag", a.dPag);
        }

        const TDest& d = nfe.Dest;
        Escrita t = S(QStringLiteral("Destinatario"));
        // Written just for a foreign recipient; when the key is absent the reader sets the field
        // to empty, so nothing is lost.
        if (!d.idEstrangeiro.isEmpty())
            t.T("idEstrangeiro", d.idEstrangeiro);
        t.T("CNPJCPF", d.CNPJCPF);
        t.T("xNome", d.xNome);
        t.T("indIEDest", indIEDestToStr(d.indIEDest));
        t.T("IE", d.IE);
        t.T("ISUF", d.ISUF);
        t.T("IM", d.IM);
        t.T("Email", d.Email);
        EscreverEndereco(t, d.EnderDest);

        EscreverLocal(QStringLiteral("Retirada"), nfe.Retirada);
        EscreverLocal(QStringLiteral("Entrega"), nfe.Entrega);
        for (qsizetype n = 0; n < nfe.autXML.Count(); ++n)
            S(QStringLiteral("autXML") + N(n + 1)).T("CNPJCPF", nfe.autXML[n].CNPJCPF);
    }

    // Writes one item: first the product section, then a section for each entry of its lists and
    // for its special groups, and the taxes last. ni is the item's three digits and goes into the
    // name of each of those sections.
    void EscreverItem(const TDetCollectionItem& det, const QString& ni)
    {
        const TProd& p = det.Prod;
        Escrita s = S(QStringLiteral("Produto") + ni);
        s.I("nItem", p.nItem);
        s.T("infAdProd", det.infAdProd);
        s.T("cProd", p.cProd);
        s.T("cEAN", p.cEAN);
        s.T("xProd", p.xProd);
        s.T("NCM", p.NCM);
        s.T("CEST", p.CEST);
        s.T("indEscala", IndEscalaToStr(p.indEscala));
        s.T("CNPJFab", p.CNPJFab);
        s.T("cBenef", p.cBenef);
        s.T("EXTIPI", p.EXTIPI);
        s.T("CFOP", p.CFOP);
        s.T("uCom", p.uCom);
        s.D("qCom", p.qCom);
        s.R("vUnCom", p.vUnCom);
        s.D("vProd", p.vProd);
        s.T("cEANTrib", p.cEANTrib);
        s.T("uTrib", p.uTrib);
        s.D("qTrib", p.qTrib);
        s.R("vUnTrib", p.vUnTrib);
        s.D("vFrete", p.vFrete);
        s.D("vSeg", p.vSeg);
        s.D("vDesc", p.vDesc);
        s.D("vOutro", p.vOutro);
        s.T("IndTot", IndicadorTotalToStr(p.IndTot));
        s.T("xPed", p.xPed);
        s.T("nItemPed", p.nItemPed);
        s.T("nFCI", p.nFCI);
        s.T("nRECOPI", p.nRECOPI);
        s.D("pDevol", det.pDevol);
        s.D("vIPIDevol", det.vIPIDevol);
        s.D("vTotTrib", det.Imposto.vTotTrib);

        // Stops at the first entry without a value, because the reader ends the list at that
        // number. The batches and the import declarations below follow the same rule with their
        // own key field.
        for (qsizetype n = 0; n < p.NVE.Count() && !p.NVE[n].NVE.isEmpty(); ++n)
            S(QStringLiteral("NVE") + ni + N(n + 1)).T("NVE", p.NVE[n].NVE);
        for (qsizetype n = 0; n < p.rastro.Count() && !p.rastro[n].nLote.isEmpty(); ++n) {
            const TRastroCollectionItem& r = p.rastro[n];
            Escrita x = S(QStringLiteral("Rastro") + ni + N(n + 1));
            x.T("nLote", r.nLote);
            x.D("qLote", r.qLote);
            // DH and not DT: a time of day other than midnight stays in the text.
            x.DH("dFab", r.dFab);
            x.DH("dVal", r.dVal);
            x.T("cAgreg", r.cAgreg);
        }
        for (qsizetype n = 0; n < p.DI.Count() && !p.DI[n].nDi.isEmpty(); ++n) {
            const TDICollectionItem& d = p.DI[n];
            const QString nn = ni + N(n + 1);
            Escrita x = S(QStringLiteral("DI") + nn);
            x.T("nDi", d.nDi);
            x.DT("dDi", d.dDi);
            x.T("xLocDesemb", d.xLocDesemb);
            x.T("UFDesemb", d.UFDesemb);
            x.DT("dDesemb", d.dDesemb);
            x.T("cExportador", d.cExportador);
            x.T("tpViaTransp", TipoViaTranspToStr(d.tpViaTransp));
            // The freight surcharge is written for sea transport only; for the other ways the key
            // is absent and reads back as zero.
            if (d.tpViaTransp == tvMaritima)
                x.D("vAFRMM", d.vAFRMM);
            x.T("tpIntermedio", TipoIntermedioToStr(d.tpIntermedio));
            // The third party's document and state mean something only when the import is not on
            // the company's own account; otherwise they are left out and read back empty.
            if (d.tpIntermedio != tiContaPropria) {
                x.T("CNPJ", d.CNPJ);
                x.T("UFTerceiro", d.UFTerceiro);
            }
            for (qsizetype k = 0; k < d.adi.Count(); ++k) {
                const TAdiCollectionItem& a = d.adi[k];
                // Item, declaration and addition, nine digits in all: LADI001002003 is the third
                // addition of the second declaration of item 1.
                Escrita y = S(QStringLiteral("LADI") + nn + N(k + 1));
                y.I("nAdicao", a.nAdicao);
                y.I("nSeqAdi", a.nSeqAdi);
                y.T("cFabricante", a.cFabricante);
                y.D("vDescDI", a.vDescDI);
                y.T("nDraw", a.nDraw);
            }
        }
        // Every entry the reader would take, numbered without gaps.
        qsizetype exportados = 0;
        for (qsizetype n = 0; n < p.detExport.Count(); ++n) {
            const TdetExportCollectionItem& e = p.detExport[n];
            if (e.nDraw.isEmpty() && e.nRE.isEmpty())
                continue;
            // A counter apart from n numbers the sections: if the second of three entries has
            // neither nDraw nor nRE, the first and the third go out as 001 and 002. With n itself,
            // the hole at 002 would end the list on reading.
            Escrita x = S(QStringLiteral("detExport") + ni + N(++exportados));
            x.T("nDraw", e.nDraw);
            x.T("nRe", e.nRE);
            x.T("chNFe", e.chNFe);
            x.D("qExport", e.qExport);
        }
        // The two values are already in the product section; this one repeats them when there is a
        // percentage, and on reading it replaces them with the same amounts.
        if (Positivo(det.pDevol)) {
            Escrita x = S(QStringLiteral("impostoDevol") + ni);
            x.D("pDevol", det.pDevol);
            x.D("vIPIDevol", det.vIPIDevol);
        }
        EscreverVeiculo(p.veicProd, ni);
        // The layout decides which medicine fields are written: the ANVISA code from 4.0 on, batch
        // and dates below that. The reader accepts an entry with either of them.
        const bool v400 = nfe.infNFe.Versao() >= 4.0;
        for (qsizetype n = 0; n < p.med.Count(); ++n) {
            const TmedCollectionItem& m = p.med[n];
            Escrita x = S(QStringLiteral("Medicamento") + ni + N(n + 1));
            if (v400) {
                x.T("cProdANVISA", m.cProdANVISA);
                x.T("xMotivoIsencao", m.xMotivoIsencao);
            } else {
                x.T("nLote", m.nLote);
                x.D("qLote", m.qLote);
                x.DT("dFab", m.dFab);
                x.DT("dVal", m.dVal);
            }
            x.D("vPMC", m.vPMC);
        }
        for (qsizetype n = 0; n < p.arma.Count(); ++n) {
            const TarmaCollectionItem& a = p.arma[n];
            Escrita x = S(QStringLiteral("Arma") + ni + N(n + 1));
            x.T("tpArma", TipoArmaToStr(a.tpArma));
            x.T("nSerie", a.nSerie);
            x.T("nCano", a.nCano);
            x.T("descr", a.descr);
        }
        EscreverCombustivel(p.comb, ni);
        EscreverImpostos(det.Imposto, ni);
    }

    void EscreverVeiculo(const TveicProd& v, const QString& ni)
    {
        // The chassis number is the reader's gate too, so a vehicle without one is not written.
        if (v.chassi.isEmpty())
            return;
        Escrita s = S(QStringLiteral("Veiculo") + ni);
        s.T("tpOP", TipoOperacaoToStr(v.tpOP));
        s.T("Chassi", v.chassi);
        s.T("cCor", v.cCor);
        s.T("xCor", v.xCor);
        s.T("pot", v.pot);
        s.T("Cilin", v.Cilin);
        s.T("pesoL", v.pesoL);
        s.T("pesoB", v.pesoB);
        s.T("nSerie", v.nSerie);
        s.T("tpComb", v.tpComb);
        s.T("nMotor", v.nMotor);
        s.T("CMT", v.CMT);
        s.T("dist", v.dist);
        s.I("anoMod", v.anoMod);
        s.I("anoFab", v.anoFab);
        s.T("tpPint", v.tpPint);
        s.I("tpVeic", v.tpVeic);
        s.I("espVeic", v.espVeic);
        s.T("VIN", v.VIN);
        s.T("condVeic", CondicaoVeiculoToStr(v.condVeic));
        s.T("cMod", v.cMod);
        s.T("cCorDENATRAN", v.cCorDENATRAN);
        s.I("lota", v.lota);
        s.I("tpRest", v.tpRest);
    }

    void EscreverCombustivel(const TComb& c, const QString& ni)
    {
        // The ANP code is the gate for the fuel and for its satellite sections; zero, the value
        // for no fuel, and negative codes write nothing.
        if (c.cProdANP <= 0)
            return;
        Escrita s = S(QStringLiteral("Combustivel") + ni);
        s.I("cProdANP", c.cProdANP);
        s.D("pMixGN", c.pMixGN);
        s.T("descANP", c.descANP);
        s.D("pGLP", c.pGLP);
        s.D("pGNn", c.pGNn);
        s.D("pGNi", c.pGNi);
        s.D("vPart", c.vPart);
        s.T("CODIF", c.CODIF);
        s.D("qTemp", c.qTemp);
        s.T("UFCons", c.UFcons);
        Escrita cide = S(QStringLiteral("CIDE") + ni);
        cide.D("qBCprod", c.CIDE.qBCProd);
        cide.D("vAliqProd", c.CIDE.vAliqProd);
        cide.D("vCIDE", c.CIDE.vCIDE);
        Escrita enc = S(QStringLiteral("encerrante") + ni);
        enc.I("nBico", c.encerrante.nBico);
        enc.I("nBomba", c.encerrante.nBomba);
        enc.I("nTanque", c.encerrante.nTanque);
        enc.D("vEncIni", c.encerrante.vEncIni);
        enc.D("vEncFin", c.encerrante.vEncFin);
        Escrita icms = S(QStringLiteral("ICMSComb") + ni);
        icms.D("vBCICMS", c.ICMS.vBCICMS);
        icms.D("vICMS", c.ICMS.vICMS);
        icms.D("vBCICMSST", c.ICMS.vBCICMSST);
        icms.D("vICMSST", c.ICMS.vICMSST);
        // Matches the reader's gate on the base. A zero base leaves the section out, whereas the
        // CIDE, encerrante and ICMSComb sections above are written for any fuel.
        if (Positivo(c.ICMSInter.vBCICMSSTDest)) {
            Escrita x = S(QStringLiteral("ICMSInter") + ni);
            x.D("vBCICMSSTDest", c.ICMSInter.vBCICMSSTDest);
            x.D("vICMSSTDest", c.ICMSInter.vICMSSTDest);
        }
        if (Positivo(c.ICMSCons.vBCICMSSTCons)) {
            Escrita x = S(QStringLiteral("ICMSCons") + ni);
            x.D("vBCICMSSTCons", c.ICMSCons.vBCICMSSTCons);
            x.D("vICMSSTCons", c.ICMSCons.vICMSSTCons);
            x.T("UFCons", c.ICMSCons.UFcons);
        }
    }

    // Writes the taxes of one item. ICMS, its share for the destination state, and the codes of
    // PIS and COFINS go out for each item; the other groups are written when they hold something.
    void EscreverImpostos(const TImposto& imp, const QString& ni)
    {
        const TICMS& c = imp.ICMS;
        Escrita s = S(QStringLiteral("ICMS") + ni);
        // Both CST and CSOSN are written, whichever regime applies, and all the amounts with them,
        // zeros included; choosing between the two codes is not done here.
        s.T("orig", OrigemMercadoriaToStr(c.orig));
        s.T("CST", CSTIcmsToStr(c.CST));
        s.T("CSOSN", CSOSNIcmsToStr(c.CSOSN));
        s.T("modBC", DeterminacaoBaseIcmsToStr(c.modBC));
        s.D("pRedBC", c.pRedBC);
        s.D("vBC", c.vBC);
        s.D("pICMS", c.pICMS);
        s.D("vICMS", c.vICMS);
        s.D("vBCFCP", c.vBCFCP);
        s.D("pFCP", c.pFCP);
        s.D("vFCP", c.vFCP);
        s.T("modBCST", DeterminacaoBaseIcmsSTToStr(c.modBCST));
        s.D("pMVAST", c.pMVAST);
        s.D("pRedBCST", c.pRedBCST);
        s.D("vBCST", c.vBCST);
        s.D("pICMSST", c.pICMSST);
        s.D("vICMSST", c.vICMSST);
        s.D("vBCFCPST", c.vBCFCPST);
        s.D("pFCPST", c.pFCPST);
        s.D("vFCPST", c.vFCPST);
        s.T("UFST", c.UFST);
        s.D("pBCOp", c.pBCOp);
        s.D("vBCSTRet", c.vBCSTRet);
        s.D("pST", c.pST);
        s.D("vICMSSTRet", c.vICMSSTRet);
        s.D("vBCFCPSTRet", c.vBCFCPSTRet);
        s.D("pFCPSTRet", c.pFCPSTRet);
        s.D("vFCPSTRet", c.vFCPSTRet);
        s.T("motDesICMS", MotivoDesoneracaoICMSToStr(c.motDesICMS));
        s.D("pCredSN", c.pCredSN);
        s.D("vCredICMSSN", c.vCredICMSSN);
        s.D("vBCSTDest", c.vBCSTDest);
        s.D("vICMSSTDest", c.vICMSSTDest);
        s.D("vICMSDeson", c.vICMSDeson);
        s.D("vICMSOp", c.vICMSOp);
        s.D("pDif", c.pDif);
        s.D("vICMSDif", c.vICMSDif);
        s.D("pRedBCEfet", c.pRedBCEfet);
        s.D("vBCEfet", c.vBCEfet);
        s.D("pICMSEfet", c.pICMSEfet);
        s.D("vICMSEfet", c.vICMSEfet);
        s.D("vICMSSubstituto", c.vICMSSubstituto);

        const TICMSUFDest& u = imp.ICMSUFDest;
        Escrita d = S(QStringLiteral("ICMSUFDEST") + ni);
        d.D("vBCUFDest", u.vBCUFDest);
        d.D("vBCFCPUFDest", u.vBCFCPUFDest);
        d.D("pICMSUFDest", u.pICMSUFDest);
        d.D("pICMSInter", u.pICMSInter);
        d.D("pICMSInterPart", u.pICMSInterPart);
        d.D("vICMSUFDest", u.vICMSUFDest);
        d.D("vICMSUFRemet", u.vICMSUFRemet);
        d.D("pFCPUFDest", u.pFCPUFDest);
        d.D("vFCPUFDest", u.vFCPUFDest);

        // Written unless it is the group as the XML writer starts it.
        const TIPI& ipi = imp.IPI;
        // Each field of the group has to be in this test: one left out could be the only one
        // filled, and the group would then be dropped from the text. CST 00 with a cEnq, for
        // example, is no longer the initial state and is written.
        const bool ipiInicial = ipi.CST == ipi00 && ipi.cEnq.isEmpty() && ipi.clEnq.isEmpty() && ipi.CNPJProd.isEmpty() &&
                                ipi.cSelo.isEmpty() && ipi.qSelo == 0 && ipi.vBC.ehZero() && ipi.qUnid.ehZero() &&
                                ipi.vUnid.ehZero() && ipi.pIPI.ehZero() && ipi.vIPI.ehZero();
        if (!ipiInicial) {
            Escrita x = S(QStringLiteral("IPI") + ni);
            x.T("CST", CstIpiToStr(ipi.CST));
            x.T("cEnq", ipi.cEnq);
            x.T("clEnq", ipi.clEnq);
            x.T("CNPJProd", ipi.CNPJProd);
            x.T("cSelo", ipi.cSelo);
            x.I("qSelo", ipi.qSelo);
            x.D("vBC", ipi.vBC);
            x.D("qUnid", ipi.qUnid);
            x.D("vUnid", ipi.vUnid);
            x.D("pIPI", ipi.pIPI);
            x.D("vIPI", ipi.vIPI);
        }

        const TII& ii = imp.II;
        // A single amount above zero is enough to write the section, and then all four go out, the
        // zeros too.
        if (Positivo(ii.vBc) || Positivo(ii.vDespAdu) || Positivo(ii.vII) || Positivo(ii.vIOF)) {
            Escrita x = S(QStringLiteral("II") + ni);
            x.D("vBc", ii.vBc);
            x.D("vDespAdu", ii.vDespAdu);
            x.D("vII", ii.vII);
            x.D("vIOF", ii.vIOF);
        }

        const TPIS& pis = imp.PIS;
        Escrita p = S(QStringLiteral("PIS") + ni);
        p.T("CST", CstPisToStr(pis.CST));
        // The code decides which amounts go out: 01 and 02 tax a percentage of a base, 03 an
        // amount per unit. Codes that reach none of these branches, those between 03 and 49, write
        // the CST alone.
        if (pis.CST == pis01 || pis.CST == pis02) {
            p.D("vBC", pis.vBC);
            p.D("pPIS", pis.pPIS);
            p.D("vPIS", pis.vPIS);
        } else if (pis.CST == pis03) {
            p.D("qBCProd", pis.qBCProd);
            p.D("vAliqProd", pis.vAliqProd);
            p.D("vPIS", pis.vPIS);
        } else if (pis.CST >= pis49) {
            // 49 to 98 carry the values the layout's PISOutr group takes, as 99 does.
            p.D("vBC", pis.vBC);
            // Percentage and quantity are both written, since these codes allow either way of
            // calculating; the one not in use goes out as zero. The branch is chosen by comparing
            // enum values, so it relies on their being declared in the order of the codes.
            p.D("pPIS", pis.pPIS);
            p.D("qBCProd", pis.qBCProd);
            p.D("vAliqProd", pis.vAliqProd);
            p.D("vPIS", pis.vPIS);
        }
        const TPISST& pst = imp.PISST;
        // Once the section is written it holds qBCProd with a value, even "0", so TemST accepts it
        // on reading although the group has no CST.
        if (Positivo(pst.vBc) || Positivo(pst.pPis) || Positivo(pst.qBCProd) || Positivo(pst.vAliqProd) || Positivo(pst.vPIS)) {
            Escrita x = S(QStringLiteral("PISST") + ni);
            x.D("vBc", pst.vBc);
            x.D("pPis", pst.pPis);
            x.D("qBCProd", pst.qBCProd);
            x.D("vAliqProd", pst.vAliqProd);
            x.D("vPIS", pst.vPIS);
        }

        const TCOFINS& cof = imp.COFINS;
        Escrita k = S(QStringLiteral("COFINS") + ni);
        k.T("CST", CstCofinsToStr(cof.CST));
        // The same split as for PIS: percentage for 01 and 02, amount per unit for 03, both from
        // 49 on, and the CST alone for the rest.
        if (cof.CST == cof01 || cof.CST == cof02) {
            k.D("vBC", cof.vBC);
            k.D("pCOFINS", cof.pCOFINS);
            k.D("vCOFINS", cof.vCOFINS);
        } else if (cof.CST == cof03) {
            k.D("qBCProd", cof.qBCProd);
            k.D("vAliqProd", cof.vAliqProd);
            k.D("vCOFINS", cof.vCOFINS);
        } else if (cof.CST >= cof49) {
            k.D("vBC", cof.vBC);
            k.D("pCOFINS", cof.pCOFINS);
            k.D("qBCProd", cof.qBCProd);
            k.D("vAliqProd", cof.vAliqProd);
            k.D("vCOFINS", cof.vCOFINS);
        }
        const TCOFINSST& cst = imp.COFINSST;
        // Follows the rule of PISST: one amount above zero writes all five.
        if (Positivo(cst.vBC) || Positivo(cst.pCOFINS) || Positivo(cst.qBCProd) || Positivo(cst.vAliqProd) || Positivo(cst.vCOFINS)) {
            Escrita x = S(QStringLiteral("COFINSST") + ni);
            x.D("vBC", cst.vBC);
            x.D("pCOFINS", cst.pCOFINS);
            x.D("qBCProd", cst.qBCProd);
            x.D("vAliqProd", cst.vAliqProd);
            x.D("vCOFINS", cst.vCOFINS);
        }

        const TISSQN& iss = imp.ISSQN;
        // The same condition that LerImpostos sets for the group, a base above zero.
        if (Positivo(iss.vBC)) {
            Escrita x = S(QStringLiteral("ISSQN") + ni);
            x.D("vBC", iss.vBC);
            x.D("vAliq", iss.vAliq);
            x.D("vISSQN", iss.vISSQN);
            // Written with the group without a test of its own, since the reader throws when this
            // key is missing beside a base.
            x.I("cMunFG", iss.cMunFG);
            x.T("cListServ", iss.cListServ);
            x.T("cSitTrib", ISSQNcSitTribToStr(iss.cSitTrib));
            x.D("vDeducao", iss.vDeducao);
            x.D("vOutro", iss.vOutro);
            x.D("vDescIncond", iss.vDescIncond);
            x.D("vDescCond", iss.vDescCond);
            x.D("vISSRet", iss.vISSRet);
            x.T("indISS", indISSToStr(iss.indISS));
            x.T("cServico", iss.cServico);
            x.I("cMun", iss.cMun);
            x.I("cPais", iss.cPais);
            x.T("nProcesso", iss.nProcesso);
            x.T("indIncentivo", indIncentivoToStr(iss.indIncentivo));
        }
    }

    // Writes the three groups of totals as the invoice holds them, with no sum or check against
    // the items. The sections go out even when the amounts are zero.
    void EscreverTotais()
    {
        const TICMSTot& t = nfe.Total.ICMSTot;
        Escrita s = S(QStringLiteral("Total"));
        s.D("vBC", t.vBC);
        s.D("vICMS", t.vICMS);
        s.D("vICMSDeson", t.vICMSDeson);
        s.D("vFCP", t.vFCP);
        s.D("vICMSUFDest", t.vICMSUFDest);
        s.D("vICMSUFRemet", t.vICMSUFRemet);
        s.D("vFCPUFDest", t.vFCPUFDest);
        s.D("vBCST", t.vBCST);
        s.D("vST", t.vST);
        s.D("vFCPST", t.vFCPST);
        s.D("vFCPSTRet", t.vFCPSTRet);
        s.D("vProd", t.vProd);
        s.D("vFrete", t.vFrete);
        s.D("vSeg", t.vSeg);
        s.D("vDesc", t.vDesc);
        s.D("vII", t.vII);
        s.D("vIPI", t.vIPI);
        s.D("vIPIDevol", t.vIPIDevol);
        s.D("vPIS", t.vPIS);
        s.D("vCOFINS", t.vCOFINS);
        s.D("vOutro", t.vOutro);
        s.D("vNF", t.vNF);
        s.D("vTotTrib", t.vTotTrib);

        const TISSQNtot& x = nfe.Total.ISSQNtot;
        // The service totals go to their own section under their own names. The alternative names
        // that would override them from Total are not written, so reading finds these.
        Escrita i = S(QStringLiteral("ISSQNtot"));
        i.D("vServ", x.vServ);
        i.D("vBC", x.vBC);
        i.D("vISS", x.vISS);
        i.D("vPIS", x.vPIS);
        i.D("vCOFINS", x.vCOFINS);
        i.DH("dCompet", x.dCompet);
        i.D("vDeducao", x.vDeducao);
        i.D("vOutro", x.vOutro);
        i.D("vDescIncond", x.vDescIncond);
        i.D("vDescCond", x.vDescCond);
        i.D("vISSRet", x.vISSRet);
        i.T("cRegTrib", RegTribISSQNToStr(x.cRegTrib));

        const TretTrib& r = nfe.Total.retTrib;
        Escrita rt = S(QStringLiteral("retTrib"));
        rt.D("vRetPIS", r.vRetPIS);
        rt.D("vRetCOFINS", r.vRetCOFINS);
        rt.D("vRetCSLL", r.vRetCSLL);
        rt.D("vBCIRRF", r.vBCIRRF);
        rt.D("vIRRF", r.vIRRF);
        rt.D("vBCRetPrev", r.vBCRetPrev);
        rt.D("vRetPrev", r.vRetPrev);
    }

    // Carrier, retained tax and vehicle share one section, as LerTransporte expects; the vehicle's
    // state therefore needs a key of its own, UFPlaca, beside the carrier's UF.
    void EscreverTransporte()
    {
        const TTransp& t = nfe.Transp;
        Escrita s = S(QStringLiteral("Transportador"));
        s.T("modFrete", ModalidadeFreteToStr(t.modFrete));
        s.T("CNPJCPF", t.Transporta.CNPJCPF);
        s.T("xNome", t.Transporta.xNome);
        s.T("IE", t.Transporta.IE);
        s.T("xEnder", t.Transporta.xEnder);
        s.T("xMun", t.Transporta.xMun);
        s.T("UF", t.Transporta.UF);
        s.D("vServ", t.retTransp.vServ);
        s.D("vBCRet", t.retTransp.vBCRet);
        s.D("pICMSRet", t.retTransp.pICMSRet);
        s.D("vICMSRet", t.retTransp.vICMSRet);
        s.T("CFOP", t.retTransp.CFOP);
        s.I("cMunFG", t.retTransp.cMunFG);
        s.T("Placa", t.veicTransp.placa);
        s.T("UFPlaca", t.veicTransp.UF);
        s.T("RNTC", t.veicTransp.RNTC);
        s.T("vagao", t.vagao);
        s.T("balsa", t.balsa);
        for (qsizetype n = 0; n < t.Reboque.Count(); ++n) {
            Escrita r = S(QStringLiteral("Reboque") + N(n + 1));
            r.T("placa", t.Reboque[n].placa);
            r.T("UF", t.Reboque[n].UF);
            r.T("RNTC", t.Reboque[n].RNTC);
        }
        for (qsizetype n = 0; n < t.Vol.Count(); ++n) {
            const TVolCollectionItem& v = t.Vol[n];
            Escrita x = S(QStringLiteral("Volume") + N(n + 1));
            x.I("qVol", v.qVol);
            x.T("esp", v.esp);
            x.T("marca", v.marca);
            x.T("nVol", v.nVol);
            x.D("pesoL", v.pesoL);
            x.D("pesoB", v.pesoB);
            // The volume number comes first: the third seal of volume 2 is Lacre002003. The seals
            // of each volume count from 001 again.
            for (qsizetype l = 0; l < v.Lacres.Count(); ++l)
                S(QStringLiteral("Lacre") + N(n + 1) + N(l + 1)).T("nLacre", v.Lacres[l].nLacre);
        }
    }

    // Writes the bill, the instalments and the payments. The bill goes out even when empty,
    // because its section has no gate on either side.
    void EscreverCobrancaEPagamentos()
    {
        const TFat& f = nfe.Cobr.Fat;
        Escrita s = S(QStringLiteral("Fatura"));
        s.T("nFat", f.nFat);
        s.D("vOrig", f.vOrig);
        s.D("vDesc", f.vDesc);
        s.D("vLiq", f.vLiq);
        for (qsizetype n = 0; n < nfe.Cobr.Dup.Count(); ++n) {
            const TDupCollectionItem& d = nfe.Cobr.Dup[n];
            Escrita x = S(QStringLiteral("Duplicata") + N(n + 1));
            x.T("nDup", d.nDup);
            x.DT("dVenc", d.dVenc);
            x.D("vDup", d.vDup);
        }
        for (qsizetype n = 0; n < nfe.pag.Count(); ++n) {
            const TpagCollectionItem& p = nfe.pag[n];
            Escrita x = S(QStringLiteral("pag") + N(n + 1));
            x.T("tPag", FormaPagamentoToStr(p.tPag));
            x.D("vPag", p.vPag);
            x.T("indPag", IndicadorPagamentoToStr(p.indPag));
            x.T("tpIntegra", tpIntegraToStr(p.tpIntegra));
            x.T("CNPJ", p.CNPJ);
            x.T("tBand", BandeiraCartaoToStr(p.tBand));
            x.T("cAut", p.cAut);
            // The change belongs to the list: once, in the last payment.
            if (n == nfe.pag.Count() - 1)
                x.D("vTroco", nfe.pag.vTroco);
        }
    }

    // Writes the closing groups and, last, the protocol. Export, purchase and technical contact
    // appear only when filled; the additional information, the cane group and the protocol are
    // written in each text.
    void EscreverFechamento()
    {
        const TInfAdic& a = nfe.InfAdic;
        Escrita s = S(QStringLiteral("DadosAdicionais"));
        s.T("infAdFisco", a.infAdFisco);
        s.T("infCpl", a.infCpl);
        for (qsizetype n = 0; n < a.obsCont.Count(); ++n) {
            // The reader looks for obsCont001 first and InfAdic001 second, so this name is found
            // as long as no obsCont section with the same number exists.
            Escrita x = S(QStringLiteral("InfAdic") + N(n + 1));
            x.T("xCampo", a.obsCont[n].xCampo);
            x.T("xTexto", a.obsCont[n].xTexto);
        }
        for (qsizetype n = 0; n < a.obsFisco.Count(); ++n) {
            Escrita x = S(QStringLiteral("ObsFisco") + N(n + 1));
            x.T("xCampo", a.obsFisco[n].xCampo);
            x.T("xTexto", a.obsFisco[n].xTexto);
        }
        for (qsizetype n = 0; n < a.procRef.Count(); ++n) {
            Escrita x = S(QStringLiteral("procRef") + N(n + 1));
            x.T("nProc", a.procRef[n].nProc);
            x.T("indProc", IndicadorProcessoToStr(a.procRef[n].indProc));
        }

        const TExporta& e = nfe.exporta;
        // Either state code is enough, the same gate as on reading; with both empty the place
        // names are not written.
        if (!e.UFembarq.isEmpty() || !e.UFSaidaPais.isEmpty()) {
            Escrita x = S(QStringLiteral("Exporta"));
            x.T("UFembarq", e.UFembarq);
            x.T("xLocEmbarq", e.xLocEmbarq);
            x.T("UFSaidaPais", e.UFSaidaPais);
            x.T("xLocExporta", e.xLocExporta);
            x.T("xLocDespacho", e.xLocDespacho);
        }
        const TCompra& c = nfe.compra;
        if (!c.xNEmp.isEmpty() || !c.xPed.isEmpty() || !c.xCont.isEmpty()) {
            Escrita x = S(QStringLiteral("Compra"));
            x.T("xNEmp", c.xNEmp);
            x.T("xPed", c.xPed);
            x.T("xCont", c.xCont);
        }

        const TCana& k = nfe.cana;
        Escrita x = S(QStringLiteral("cana"));
        x.T("safra", k.safra);
        x.T("ref", k.ref);
        x.R("qTotMes", k.qTotMes);
        x.R("qTotAnt", k.qTotAnt);
        x.R("qTotGer", k.qTotGer);
        x.D("vFor", k.vFor);
        x.D("vTotDed", k.vTotDed);
        x.D("vLiqFor", k.vLiqFor);
        for (qsizetype n = 0; n < k.fordia.Count(); ++n) {
            Escrita d = S(QStringLiteral("forDia") + N(n + 1));
            // Written through I, so the value is a whole number, as the strict reading of the day
            // demands.
            d.I("dia", k.fordia[n].dia);
            d.D("qtde", k.fordia[n].qtde);
        }
        for (qsizetype n = 0; n < k.deduc.Count(); ++n) {
            Escrita d = S(QStringLiteral("deduc") + N(n + 1));
            d.T("xDed", k.deduc[n].xDed);
            d.D("vDed", k.deduc[n].vDed);
        }

        // Without the CSRT: the secret and its hash stay with the settings.
        const TinfRespTec& r = nfe.infRespTec;
        // The CNPJ decides here, while the reader accepts the section on whatever key it has.
        if (!r.CNPJ.isEmpty()) {
            Escrita t = S(QStringLiteral("infRespTec"));
            t.T("CNPJ", r.CNPJ);
            t.T("xContato", r.xContato);
            t.T("email", r.email);
            t.T("fone", r.fone);
        }

        const TProcNFe& p = nfe.procNFe;
        // The authorisation protocol goes one way: Leitor has no step for this section, so reading
        // the text back does not restore it.
        Escrita pr = S(QStringLiteral("procNFe"));
        pr.T("tpAmb", TipoAmbienteToStr(p.tpAmb));
        pr.T("verAplic", p.verAplic);
        pr.T("chNFe", p.chNFe);
        pr.DH("dhRecbto", p.dhRecbto);
        pr.T("nProt", p.nProt);
        pr.T("digVal", p.digVal);
        pr.I("cStat", p.cStat);
        pr.T("xMotivo", p.xMotivo);
    }

    // A reference to the caller's invoice, which must outlive this object; GerarIni uses the
    // Escritor as a temporary.
    const TNFe& nfe;
    // Starts empty and is filled by one call of Gerar, so a new Escritor is made for each text.
    TMemIniFile ini;
};

}  // namespace

// Reads into an invoice the caller owns. Lists grow by what is read and are not emptied first, and
// an exception from a strict number leaves what had been read until then in place.
void TNFeIni::LerIni(const TMemIniFile& ini, TNFe& nfe, const TNFeIniPadroes& padroes) { Leitor(ini, nfe, padroes).Ler(); }

// Throws when a numbered list has more than 999 entries; in that case there is no partial text.
QString TNFeIni::GerarIni(const TNFe& nfe) { return Escritor(nfe).Gerar(); }

QString TNFeIni::DecimalParaTexto(const plat::Decimal& valor)
{
    // Fifteen significant digits at most, as the text form of a double gives them.
    plat::Decimal v = valor;
    // Counts the digits of the number without its separator. The sign is removed first, and the
    // loop gives 0 digits for zero. Leading zeros do not count: 0.0050 at scale 4 has the mantissa
    // 50, two digits.
    auto digitos = [](const plat::Decimal& d) {
        plat::Int128 m = d.mantissa() < 0 ? -d.mantissa() : d.mantissa();
        int n = 0;
        while (m > 0) {
            m /= 10;
            ++n;
        }
        return n;
    };
    const int excesso = digitos(v) - 15;
    // Drops just the decimals beyond fifteen digits: 1234567890123.4567 has 17, so two of its four
    // decimals go and 1234567890123.46 remains. Digits before the separator are not touched, which
    // is why the scale stops at 0.
    if (excesso > 0 && v.escala() > 0)
        v = v.arredondado(std::max(0, v.escala() - excesso));
    QString t = v.paraTexto();
    // The test for a point protects whole numbers: without it the loop would turn "100" into "1".
    // With it "12.5000" becomes "12.5", and "3.0000" loses its zeros and then the point.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    // A small negative number can round to "-0"; it is written as a plain zero.
    if (t.isEmpty() || t == QLatin1String("-0"))
        return QStringLiteral("0");
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Text of a double with about fifteen significant digits, without exponent or trailing zeros and
// with a decimal comma, in the style of DecimalParaTexto. The unit prices and the cane quantities
// use it.
QString TNFeIni::RealParaTexto(double valor)
{
    // Zero must leave here because its logarithm below is minus infinity and has no integer value.
    // Infinities and NaN, which have no text form in the INI, become "0" too.
    if (valor == 0 || !std::isfinite(valor))
        return QStringLiteral("0");
    // The power of ten of the first digit: 1234.5 gives 3 and so 11 decimals, 0.00125 gives -3 and
    // so 17, fifteen significant digits in both cases. From 1e15 up no decimals are left, and the
    // maximum keeps the count from going negative.
    const int expoente = static_cast<int>(std::floor(std::log10(std::fabs(valor))));
    QString t = QString::number(valor, 'f', std::max(0, 14 - expoente));
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    if (t == QLatin1String("-0"))
        return QStringLiteral("0");
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

// An invalid date is written as 30/12/1899, and midnight is written as the date alone. A moment at
// exactly 00:00:00 thus looks the same as a date without a time.
QString TNFeIni::DataHoraParaTexto(const QDateTime& valor)
{
    const QDateTime v = valor.isValid() ? valor : DataZero();
    if (v.time() == QTime(0, 0))
        return v.toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString TNFeIni::DataHoraParaTexto(const QDateTime& valor, const QString& uf)
{
    // A local time carries no offset of its own to keep, and an invalid value has to become the
    // zero date, so both take the plain form.
    if (!valor.isValid() || valor.timeSpec() == Qt::LocalTime)
        return DataHoraParaTexto(valor);
    // The text holds a local time, which the note gets the state's (or the configured) offset for
    // when it is written: a moment read with another offset takes its own along, or it would move.
    const QString proprio = ObterFusoHorarioUF(uf, valor);
    // Compares the offset of the value itself with the one the same clock time would get as a
    // local time. When they agree the offset adds nothing and is left out; when they differ, such
    // as a value at -04:00 where -03:00 applies, it has to stay.
    if (proprio == ObterFusoHorarioUF(uf, QDateTime(valor.date(), valor.time())))
        return DataHoraParaTexto(valor);
    // The time is written here even at midnight, so that the offset follows a full time and not a
    // bare date.
    return valor.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + proprio;
}

// For fields that are dates only: the time of day is dropped, and an invalid value becomes the
// zero date, which reads back as no date.
QString TNFeIni::DataParaTexto(const QDateTime& valor)
{
    return (valor.isValid() ? valor : DataZero()).toString(QStringLiteral("dd/MM/yyyy"));
}

// Reads a whole number in decimal, or in hexadecimal after 0x: "31" and "0x1F" both give 31.
// Blanks around it are allowed. Text such as "12a", an empty text or a number beyond the range of
// int gives false.
bool TNFeIni::TextoParaInteiro(const QString& texto, int& valor)
{
    const QString t = texto.trimmed();
    bool ok = false;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        valor = t.mid(2).toInt(&ok, 16);
    else
        valor = t.toInt(&ok, 10);
    // valor is overwritten on failure as well, with the 0 that toInt returns, so callers must go
    // by the result and not count on their old value.
    return ok;
}

// Adds to TextoParaDataHora the meaning of the zero date: 30/12/1899 at midnight, written by
// DataParaTexto and DataHoraParaTexto for an invalid date, comes back as a null QDateTime.
QDateTime TNFeIni::TextoParaData(const QString& texto)
{
    const QDateTime d = TextoParaDataHora(texto);
    return d == DataZero() ? QDateTime() : d;
}
