/*
 * Walks two TNFe trees side by side and gathers the differences as text in one QStringList.
 * Diferencas starts at the root; the Comparar overload of a type names its members through KN_CMP,
 * and each member goes to Campo, which chooses by type at compile time whether to compare a value,
 * step through a list or call the next Comparar. The path c grows on the way down, while the list
 * d is shared by the whole walk and only appended to. Nothing stops at the first difference, and
 * lines come out in the order in which the members are listed.
 */
#pragma once
// Every member of two NF-e models compared, one line per difference ("Det[0].Prod.qCom: 2 != 3"),
// lists by count and entry. The document's signature and protocol are left out: nothing but the
// signer and the services fill them. A member added to the model (vovNFe.h) is added here too,
// or the round trips stop comparing it.
#include <vovNFe.h>

#include <QStringList>
#include <type_traits>

// Declared ahead of Campo so that the definitions below may stand in any order. A class with no
// overload, and no base that has one, fails to compile in Campo. A class derived from a listed one
// would compile without its own overload, but bind to the base and leave its added members
// uncompared.
inline void Comparar(const TInfNFe& a, const TInfNFe& b, const QString& c, QStringList& d);
inline void Comparar(const TRefNF& a, const TRefNF& b, const QString& c, QStringList& d);
inline void Comparar(const TRefNFP& a, const TRefNFP& b, const QString& c, QStringList& d);
inline void Comparar(const TRefECF& a, const TRefECF& b, const QString& c, QStringList& d);
inline void Comparar(const TNFrefCollectionItem& a, const TNFrefCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TIde& a, const TIde& b, const QString& c, QStringList& d);
inline void Comparar(const TEndereco& a, const TEndereco& b, const QString& c, QStringList& d);
inline void Comparar(const TenderEmit& a, const TenderEmit& b, const QString& c, QStringList& d);
inline void Comparar(const TenderDest& a, const TenderDest& b, const QString& c, QStringList& d);
inline void Comparar(const TEmit& a, const TEmit& b, const QString& c, QStringList& d);
inline void Comparar(const TAvulsa& a, const TAvulsa& b, const QString& c, QStringList& d);
inline void Comparar(const TDest& a, const TDest& b, const QString& c, QStringList& d);
inline void Comparar(const TLocal& a, const TLocal& b, const QString& c, QStringList& d);
inline void Comparar(const TRetirada& a, const TRetirada& b, const QString& c, QStringList& d);
inline void Comparar(const TEntrega& a, const TEntrega& b, const QString& c, QStringList& d);
inline void Comparar(const TautXMLCollectionItem& a, const TautXMLCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TICMS& a, const TICMS& b, const QString& c, QStringList& d);
inline void Comparar(const TIPI& a, const TIPI& b, const QString& c, QStringList& d);
inline void Comparar(const TII& a, const TII& b, const QString& c, QStringList& d);
inline void Comparar(const TPIS& a, const TPIS& b, const QString& c, QStringList& d);
inline void Comparar(const TPISST& a, const TPISST& b, const QString& c, QStringList& d);
inline void Comparar(const TCOFINS& a, const TCOFINS& b, const QString& c, QStringList& d);
inline void Comparar(const TCOFINSST& a, const TCOFINSST& b, const QString& c, QStringList& d);
inline void Comparar(const TISSQN& a, const TISSQN& b, const QString& c, QStringList& d);
inline void Comparar(const TICMSUFDest& a, const TICMSUFDest& b, const QString& c, QStringList& d);
inline void Comparar(const TImposto& a, const TImposto& b, const QString& c, QStringList& d);
inline void Comparar(const TNVECollectionItem& a, const TNVECollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TAdiCollectionItem& a, const TAdiCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TDICollectionItem& a, const TDICollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TdetExportCollectionItem& a, const TdetExportCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TRastroCollectionItem& a, const TRastroCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TmedCollectionItem& a, const TmedCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TarmaCollectionItem& a, const TarmaCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TveicProd& a, const TveicProd& b, const QString& c, QStringList& d);
inline void Comparar(const TCIDE& a, const TCIDE& b, const QString& c, QStringList& d);
inline void Comparar(const TICMSComb& a, const TICMSComb& b, const QString& c, QStringList& d);
inline void Comparar(const TICMSInter& a, const TICMSInter& b, const QString& c, QStringList& d);
inline void Comparar(const TICMSCons& a, const TICMSCons& b, const QString& c, QStringList& d);
inline void Comparar(const Tencerrante& a, const Tencerrante& b, const QString& c, QStringList& d);
inline void Comparar(const TComb& a, const TComb& b, const QString& c, QStringList& d);
inline void Comparar(const TProd& a, const TProd& b, const QString& c, QStringList& d);
inline void Comparar(const TDetCollectionItem& a, const TDetCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TICMSTot& a, const TICMSTot& b, const QString& c, QStringList& d);
inline void Comparar(const TISSQNtot& a, const TISSQNtot& b, const QString& c, QStringList& d);
inline void Comparar(const TretTrib& a, const TretTrib& b, const QString& c, QStringList& d);
inline void Comparar(const TTotal& a, const TTotal& b, const QString& c, QStringList& d);
inline void Comparar(const TTransporta& a, const TTransporta& b, const QString& c, QStringList& d);
inline void Comparar(const TretTransp& a, const TretTransp& b, const QString& c, QStringList& d);
inline void Comparar(const TVeiculo& a, const TVeiculo& b, const QString& c, QStringList& d);
inline void Comparar(const TveicTransp& a, const TveicTransp& b, const QString& c, QStringList& d);
inline void Comparar(const TreboqueCollectionItem& a, const TreboqueCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TLacresCollectionItem& a, const TLacresCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TVolCollectionItem& a, const TVolCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TTransp& a, const TTransp& b, const QString& c, QStringList& d);
inline void Comparar(const TFat& a, const TFat& b, const QString& c, QStringList& d);
inline void Comparar(const TDupCollectionItem& a, const TDupCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TCobr& a, const TCobr& b, const QString& c, QStringList& d);
inline void Comparar(const TpagCollectionItem& a, const TpagCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TobsContCollectionItem& a, const TobsContCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TobsFiscoCollectionItem& a, const TobsFiscoCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TprocRefCollectionItem& a, const TprocRefCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TInfAdic& a, const TInfAdic& b, const QString& c, QStringList& d);
inline void Comparar(const TExporta& a, const TExporta& b, const QString& c, QStringList& d);
inline void Comparar(const TCompra& a, const TCompra& b, const QString& c, QStringList& d);
inline void Comparar(const TForDiaCollectionItem& a, const TForDiaCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TDeducCollectionItem& a, const TDeducCollectionItem& b, const QString& c, QStringList& d);
inline void Comparar(const TCana& a, const TCana& b, const QString& c, QStringList& d);
inline void Comparar(const TinfNFeSupl& a, const TinfNFeSupl& b, const QString& c, QStringList& d);
inline void Comparar(const TinfRespTec& a, const TinfRespTec& b, const QString& c, QStringList& d);
inline void Comparar(const TNFe& a, const TNFe& b, const QString& c, QStringList& d);

// Compares one member of any type. Both sides must deduce the same T, and only the branch chosen
// for T is compiled, so a type needs just the operations its branch uses.
template <typename T>
void Campo(const T& a, const T& b, const QString& c, QStringList& d)
{
    // Enums print as their numbers and booleans as 0 or 1. The test uses the original values; only
    // the text goes through double, with 17 significant digits so that close doubles still look
    // different, as 0.1 printed as 0.10000000000000001. A NaN counts as different even from
    // another NaN.
    if constexpr (std::is_enum_v<T> || std::is_arithmetic_v<T>) {
        if (a != b)
            d << QStringLiteral("%1: %2 != %3").arg(c).arg(static_cast<double>(a), 0, 'g', 17).arg(static_cast<double>(b), 0, 'g', 17);
    } else if constexpr (std::is_same_v<T, QString>) {
        // Qt treats a null and an empty string as equal, so that pair adds no line. The
        // three-argument form of arg fills the places in one pass, so a percent sign and digit
        // inside a value is not taken for a place marker.
        if (a != b)
            d << QStringLiteral("%1: \"%2\" != \"%3\"").arg(c, a, b);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        // Qt compares the moments in time. The ISO text has no milliseconds, so two times that
        // differ only there are reported with the same text on both sides.
        if (a != b)
            d << QStringLiteral("%1: %2 != %3").arg(c, a.toString(Qt::ISODate), b.toString(Qt::ISODate));
    } else if constexpr (std::is_base_of_v<plat::Decimal, T>) {
        // Holds for plat::Decimal itself and for types derived from it, which need no Comparar of
        // their own. The comparison is their own operator; paraTexto only supplies the text.
        if (a != b)
            d << QStringLiteral("%1: %2 != %3").arg(c, a.paraTexto(), b.paraTexto());
    } else if constexpr (requires { a.Count(); a[0]; }) {
        // A list is known by its shape, a Count() and an index operator, not by its class. A
        // different count gives one line and does not end the comparison.
        if (a.Count() != b.Count())
            d << QStringLiteral("%1: %2 entradas != %3").arg(c).arg(a.Count()).arg(b.Count());
        // Entries pair up by position, as far as the shorter list goes. With 3 entries against 2,
        // the count line is added, entries 0 and 1 are compared, and entry 2 gets no line of its
        // own. An entry inserted at the front therefore shifts every later pair. The index joins
        // the path, so NFe.Det becomes NFe.Det[0].
        for (qsizetype i = 0; i < std::min(a.Count(), b.Count()); ++i)
            Campo(a[i], b[i], QStringLiteral("%1[%2]").arg(c).arg(i), d);
        // Compiled only for list classes that carry a vTroco beside their entries. Other members
        // of a list class are not looked at, so a new one needs a similar step here.
        if constexpr (requires { a.vTroco; })
            Campo(a.vTroco, b.vTroco, c + QStringLiteral(".vTroco"), d);
    } else {
        // What is left is a group of the model, whose overload appends its member names to c and
        // comes back here for each one.
        Comparar(a, b, c, d);
    }
}

// Relies on the parameter names a, b, c and d of the Comparar functions. The member's name is also
// turned into text: qCom with c at NFe.Det[0].Prod gives NFe.Det[0].Prod.qCom. A name the type
// lacks stops the build, but one left out goes unnoticed. Undefined again after the last overload,
// so it does not reach files that include this header.
#define KN_CMP(m) Campo(a.m, b.m, c + QStringLiteral("." #m), d)

inline void Comparar(const TInfNFe& a, const TInfNFe& b, const QString& c, QStringList& d)
{
    KN_CMP(ID);
    // Versao is a method, so Campo is called directly; through the macro the parentheses would
    // become part of the path.
    Campo(a.Versao(), b.Versao(), c + QStringLiteral(".Versao"), d);
}

inline void Comparar(const TRefNF& a, const TRefNF& b, const QString& c, QStringList& d)
{
    KN_CMP(cUF);
    KN_CMP(AAMM);
    KN_CMP(CNPJ);
    KN_CMP(modelo);
    KN_CMP(serie);
    KN_CMP(nNF);
}

inline void Comparar(const TRefNFP& a, const TRefNFP& b, const QString& c, QStringList& d)
{
    KN_CMP(cUF);
    KN_CMP(AAMM);
    KN_CMP(CNPJCPF);
    KN_CMP(IE);
    KN_CMP(modelo);
    KN_CMP(serie);
    KN_CMP(nNF);
}

inline void Comparar(const TRefECF& a, const TRefECF& b, const QString& c, QStringList& d)
{
    KN_CMP(modelo);
    KN_CMP(nECF);
    KN_CMP(nCOO);
}

// The key members and the three nested groups are all compared, with no check of which kind of
// reference the entry holds. A value left in a group that is not in use still shows up as a
// difference.
inline void Comparar(const TNFrefCollectionItem& a, const TNFrefCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(refNFe);
    KN_CMP(refCTe);
    KN_CMP(RefNF);
    KN_CMP(RefNFP);
    KN_CMP(RefECF);
}

// The plain values and the NFref references take the same macro; Campo tells them apart by type.
inline void Comparar(const TIde& a, const TIde& b, const QString& c, QStringList& d)
{
    KN_CMP(cUF);
    KN_CMP(cNF);
    KN_CMP(natOp);
    KN_CMP(indPag);
    KN_CMP(modelo);
    KN_CMP(serie);
    KN_CMP(nNF);
    KN_CMP(dEmi);
    KN_CMP(dSaiEnt);
    KN_CMP(hSaiEnt);
    KN_CMP(tpNF);
    KN_CMP(idDest);
    KN_CMP(cMunFG);
    KN_CMP(NFref);
    KN_CMP(tpImp);
    KN_CMP(tpEmis);
    KN_CMP(cDV);
    KN_CMP(tpAmb);
    KN_CMP(finNFe);
    KN_CMP(indFinal);
    KN_CMP(indPres);
    KN_CMP(procEmi);
    KN_CMP(verProc);
    KN_CMP(dhCont);
    KN_CMP(xJust);
}

inline void Comparar(const TEndereco& a, const TEndereco& b, const QString& c, QStringList& d)
{
    KN_CMP(xLgr);
    KN_CMP(nro);
    KN_CMP(xCpl);
    KN_CMP(xBairro);
    KN_CMP(cMun);
    KN_CMP(xMun);
    KN_CMP(UF);
    KN_CMP(CEP);
    KN_CMP(cPais);
    KN_CMP(xPais);
    KN_CMP(fone);
}

inline void Comparar(const TenderEmit& a, const TenderEmit& b, const QString& c, QStringList& d)
{
    // The cast to the base picks the TEndereco overload; without it the call would match this
    // function again and never end. The path is passed on unchanged, so a line reads
    // Emit.EnderEmit.xLgr with no trace of the base class. A member declared in TenderEmit itself
    // would need its own KN_CMP here.
    Comparar(static_cast<const TEndereco&>(a), static_cast<const TEndereco&>(b), c, d);
}

inline void Comparar(const TenderDest& a, const TenderDest& b, const QString& c, QStringList& d)
{
    // Shares the address members with TenderEmit through the base; the path tells the issuer's
    // address from this one.
    Comparar(static_cast<const TEndereco&>(a), static_cast<const TEndereco&>(b), c, d);
}

inline void Comparar(const TEmit& a, const TEmit& b, const QString& c, QStringList& d)
{
    KN_CMP(CNPJCPF);
    KN_CMP(xNome);
    KN_CMP(xFant);
    // The address adds a level to the path, while the other members here sit directly under Emit.
    KN_CMP(EnderEmit);
    KN_CMP(IE);
    KN_CMP(IEST);
    KN_CMP(IM);
    KN_CMP(CNAE);
    KN_CMP(CRT);
}

inline void Comparar(const TAvulsa& a, const TAvulsa& b, const QString& c, QStringList& d)
{
    KN_CMP(CNPJ);
    KN_CMP(xOrgao);
    KN_CMP(matr);
    KN_CMP(xAgente);
    KN_CMP(fone);
    KN_CMP(UF);
    KN_CMP(nDAR);
    KN_CMP(dEmi);
    KN_CMP(vDAR);
    KN_CMP(repEmi);
    KN_CMP(dPag);
}

inline void Comparar(const TDest& a, const TDest& b, const QString& c, QStringList& d)
{
    KN_CMP(CNPJCPF);
    KN_CMP(idEstrangeiro);
    KN_CMP(xNome);
    KN_CMP(EnderDest);
    KN_CMP(indIEDest);
    KN_CMP(IE);
    KN_CMP(ISUF);
    KN_CMP(IM);
    KN_CMP(Email);
}

// Holds the members for both TRetirada and TEntrega, so one line added here covers the two places.
inline void Comparar(const TLocal& a, const TLocal& b, const QString& c, QStringList& d)
{
    KN_CMP(CNPJCPF);
    KN_CMP(xNome);
    KN_CMP(xLgr);
    KN_CMP(nro);
    KN_CMP(xCpl);
    KN_CMP(xBairro);
    KN_CMP(cMun);
    KN_CMP(xMun);
    KN_CMP(UF);
    KN_CMP(CEP);
    KN_CMP(cPais);
    KN_CMP(xPais);
    KN_CMP(fone);
    KN_CMP(Email);
    KN_CMP(IE);
}

inline void Comparar(const TRetirada& a, const TRetirada& b, const QString& c, QStringList& d)
{
    // Goes to the base overload by cast, as the address types do; the caller's path already says
    // Retirada.
    Comparar(static_cast<const TLocal&>(a), static_cast<const TLocal&>(b), c, d);
}

inline void Comparar(const TEntrega& a, const TEntrega& b, const QString& c, QStringList& d)
{
    // Same step for the other place; lines differ from those of TRetirada only in the path.
    Comparar(static_cast<const TLocal&>(a), static_cast<const TLocal&>(b), c, d);
}

inline void Comparar(const TautXMLCollectionItem& a, const TautXMLCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(CNPJCPF);
}

// Compares every listed member whatever CST or CSOSN says. A value that does not belong to the tax
// code in use is reported too, if one side has it and the other has lost it.
inline void Comparar(const TICMS& a, const TICMS& b, const QString& c, QStringList& d)
{
    KN_CMP(orig);
    KN_CMP(CST);
    KN_CMP(CSOSN);
    KN_CMP(modBC);
    KN_CMP(pRedBC);
    KN_CMP(vBC);
    KN_CMP(pICMS);
    KN_CMP(vICMS);
    KN_CMP(modBCST);
    KN_CMP(pMVAST);
    KN_CMP(pRedBCST);
    KN_CMP(vBCST);
    KN_CMP(pICMSST);
    KN_CMP(vICMSST);
    KN_CMP(UFST);
    KN_CMP(pBCOp);
    KN_CMP(vBCSTRet);
    KN_CMP(vICMSSTRet);
    KN_CMP(motDesICMS);
    KN_CMP(pCredSN);
    KN_CMP(vCredICMSSN);
    KN_CMP(vBCSTDest);
    KN_CMP(vICMSSTDest);
    KN_CMP(vICMSDeson);
    KN_CMP(vICMSOp);
    KN_CMP(pDif);
    KN_CMP(vICMSDif);
    KN_CMP(vBCFCP);
    KN_CMP(pFCP);
    KN_CMP(vFCP);
    KN_CMP(vBCFCPST);
    KN_CMP(pFCPST);
    KN_CMP(vFCPST);
    KN_CMP(vBCFCPSTRet);
    KN_CMP(pFCPSTRet);
    KN_CMP(vFCPSTRet);
    KN_CMP(pST);
    KN_CMP(pRedBCEfet);
    KN_CMP(vBCEfet);
    KN_CMP(pICMSEfet);
    KN_CMP(vICMSEfet);
    KN_CMP(vICMSSubstituto);
}

inline void Comparar(const TIPI& a, const TIPI& b, const QString& c, QStringList& d)
{
    KN_CMP(clEnq);
    KN_CMP(CNPJProd);
    KN_CMP(cSelo);
    KN_CMP(qSelo);
    KN_CMP(cEnq);
    KN_CMP(CST);
    KN_CMP(vBC);
    KN_CMP(qUnid);
    KN_CMP(vUnid);
    KN_CMP(pIPI);
    KN_CMP(vIPI);
}

inline void Comparar(const TII& a, const TII& b, const QString& c, QStringList& d)
{
    // The spelling vBc follows the model and differs from the vBC of most tax groups. The macro
    // needs the exact case, and the path shows it as it stands.
    KN_CMP(vBc);
    KN_CMP(vDespAdu);
    KN_CMP(vII);
    KN_CMP(vIOF);
}

inline void Comparar(const TPIS& a, const TPIS& b, const QString& c, QStringList& d)
{
    KN_CMP(CST);
    KN_CMP(vBC);
    KN_CMP(pPIS);
    KN_CMP(vPIS);
    KN_CMP(qBCProd);
    KN_CMP(vAliqProd);
}

// Two spellings differ from TPIS: vBc for vBC and pPis for pPIS. The lines can't simply be copied
// from one overload to the other.
inline void Comparar(const TPISST& a, const TPISST& b, const QString& c, QStringList& d)
{
    KN_CMP(vBc);
    KN_CMP(pPis);
    KN_CMP(qBCProd);
    KN_CMP(vAliqProd);
    KN_CMP(vPIS);
}

inline void Comparar(const TCOFINS& a, const TCOFINS& b, const QString& c, QStringList& d)
{
    KN_CMP(CST);
    KN_CMP(vBC);
    KN_CMP(pCOFINS);
    KN_CMP(vCOFINS);
    // vBCProd and qBCProd are separate members of this type and both are compared; TPIS lists only
    // the second.
    KN_CMP(vBCProd);
    KN_CMP(vAliqProd);
    KN_CMP(qBCProd);
}

inline void Comparar(const TCOFINSST& a, const TCOFINSST& b, const QString& c, QStringList& d)
{
    KN_CMP(vBC);
    KN_CMP(pCOFINS);
    KN_CMP(qBCProd);
    KN_CMP(vAliqProd);
    KN_CMP(vCOFINS);
}

// Amounts, codes and the indicator members are compared alike; indISSRet and vISSRet are checked
// separately, so a change in both gives two lines.
inline void Comparar(const TISSQN& a, const TISSQN& b, const QString& c, QStringList& d)
{
    KN_CMP(vBC);
    KN_CMP(vAliq);
    KN_CMP(vISSQN);
    KN_CMP(cMunFG);
    KN_CMP(cListServ);
    KN_CMP(cSitTrib);
    KN_CMP(vDeducao);
    KN_CMP(vOutro);
    KN_CMP(vDescIncond);
    KN_CMP(vDescCond);
    KN_CMP(indISSRet);
    KN_CMP(vISSRet);
    KN_CMP(indISS);
    KN_CMP(cServico);
    KN_CMP(cMun);
    KN_CMP(cPais);
    KN_CMP(nProcesso);
    KN_CMP(indIncentivo);
}

inline void Comparar(const TICMSUFDest& a, const TICMSUFDest& b, const QString& c, QStringList& d)
{
    KN_CMP(vBCUFDest);
    KN_CMP(vBCFCPUFDest);
    KN_CMP(pFCPUFDest);
    KN_CMP(pICMSUFDest);
    KN_CMP(pICMSInter);
    KN_CMP(pICMSInterPart);
    KN_CMP(vFCPUFDest);
    KN_CMP(vICMSUFDest);
    KN_CMP(vICMSUFRemet);
}

// One value of its own, vTotTrib, and nine nested groups. All nine are walked for every item,
// whichever taxes apply to it.
inline void Comparar(const TImposto& a, const TImposto& b, const QString& c, QStringList& d)
{
    KN_CMP(vTotTrib);
    KN_CMP(ICMS);
    KN_CMP(IPI);
    KN_CMP(II);
    KN_CMP(PIS);
    KN_CMP(PISST);
    KN_CMP(COFINS);
    KN_CMP(COFINSST);
    KN_CMP(ISSQN);
    KN_CMP(ICMSUFDest);
}

inline void Comparar(const TNVECollectionItem& a, const TNVECollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(NVE);
}

// An entry of the adi member of TDICollectionItem, which makes it a list inside a list: the path
// holds two indexes, as in DI[0].adi[1].nAdicao.
inline void Comparar(const TAdiCollectionItem& a, const TAdiCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(nAdicao);
    KN_CMP(nSeqAdi);
    KN_CMP(cFabricante);
    KN_CMP(vDescDI);
    KN_CMP(nDraw);
}

// Entries are matched by position, not by nDi, so the same declarations in another order are
// reported as differences.
inline void Comparar(const TDICollectionItem& a, const TDICollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(nDi);
    KN_CMP(dDi);
    KN_CMP(xLocDesemb);
    KN_CMP(UFDesemb);
    KN_CMP(dDesemb);
    KN_CMP(tpViaTransp);
    KN_CMP(vAFRMM);
    KN_CMP(tpIntermedio);
    KN_CMP(CNPJ);
    KN_CMP(UFTerceiro);
    KN_CMP(cExportador);
    KN_CMP(adi);
}

inline void Comparar(const TdetExportCollectionItem& a, const TdetExportCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(nDraw);
    KN_CMP(nRE);
    KN_CMP(chNFe);
    KN_CMP(qExport);
}

// nLote, qLote, dFab and dVal occur in TmedCollectionItem as well; each type has its own overload,
// so a change to one does not reach the other.
inline void Comparar(const TRastroCollectionItem& a, const TRastroCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(nLote);
    KN_CMP(qLote);
    KN_CMP(dFab);
    KN_CMP(dVal);
    KN_CMP(cAgreg);
}

inline void Comparar(const TmedCollectionItem& a, const TmedCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(cProdANVISA);
    KN_CMP(xMotivoIsencao);
    KN_CMP(nLote);
    KN_CMP(qLote);
    KN_CMP(dFab);
    KN_CMP(dVal);
    KN_CMP(vPMC);
}

inline void Comparar(const TarmaCollectionItem& a, const TarmaCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(tpArma);
    KN_CMP(nSerie);
    KN_CMP(nCano);
    KN_CMP(descr);
}

// No check is made of whether the item is a vehicle; the group is compared for each item.
inline void Comparar(const TveicProd& a, const TveicProd& b, const QString& c, QStringList& d)
{
    KN_CMP(tpOP);
    KN_CMP(chassi);
    KN_CMP(cCor);
    KN_CMP(xCor);
    KN_CMP(pot);
    KN_CMP(Cilin);
    KN_CMP(pesoL);
    KN_CMP(pesoB);
    KN_CMP(nSerie);
    KN_CMP(tpComb);
    KN_CMP(nMotor);
    KN_CMP(CMT);
    KN_CMP(dist);
    KN_CMP(anoMod);
    KN_CMP(anoFab);
    KN_CMP(tpPint);
    KN_CMP(tpVeic);
    KN_CMP(espVeic);
    KN_CMP(VIN);
    KN_CMP(condVeic);
    KN_CMP(cMod);
    KN_CMP(cCorDENATRAN);
    KN_CMP(lota);
    KN_CMP(tpRest);
}

inline void Comparar(const TCIDE& a, const TCIDE& b, const QString& c, QStringList& d)
{
    KN_CMP(qBCProd);
    KN_CMP(vAliqProd);
    KN_CMP(vCIDE);
}

inline void Comparar(const TICMSComb& a, const TICMSComb& b, const QString& c, QStringList& d)
{
    KN_CMP(vBCICMS);
    KN_CMP(vICMS);
    KN_CMP(vBCICMSST);
    KN_CMP(vICMSST);
}

inline void Comparar(const TICMSInter& a, const TICMSInter& b, const QString& c, QStringList& d)
{
    KN_CMP(vBCICMSSTDest);
    KN_CMP(vICMSSTDest);
}

inline void Comparar(const TICMSCons& a, const TICMSCons& b, const QString& c, QStringList& d)
{
    KN_CMP(vBCICMSSTCons);
    KN_CMP(vICMSSTCons);
    KN_CMP(UFcons);
}

inline void Comparar(const Tencerrante& a, const Tencerrante& b, const QString& c, QStringList& d)
{
    KN_CMP(nBico);
    KN_CMP(nBomba);
    KN_CMP(nTanque);
    KN_CMP(vEncIni);
    KN_CMP(vEncFin);
}

// Campo goes by the type of a member, not its name, so ICMS here and ICMS in TImposto can lead to
// different overloads.
inline void Comparar(const TComb& a, const TComb& b, const QString& c, QStringList& d)
{
    KN_CMP(cProdANP);
    KN_CMP(pMixGN);
    KN_CMP(descANP);
    KN_CMP(pGLP);
    KN_CMP(pGNn);
    KN_CMP(pGNi);
    KN_CMP(vPart);
    KN_CMP(CODIF);
    KN_CMP(qTemp);
    KN_CMP(UFcons);
    KN_CMP(CIDE);
    KN_CMP(ICMS);
    KN_CMP(ICMSInter);
    KN_CMP(ICMSCons);
    KN_CMP(encerrante);
}

// Mixes plain values, lists such as NVE and DI, and groups such as veicProd and comb, all through
// the same macro. nItem is compared as data: items are paired by their place in Det, so a wrong
// number shows as a difference of its own.
inline void Comparar(const TProd& a, const TProd& b, const QString& c, QStringList& d)
{
    KN_CMP(cProd);
    KN_CMP(nItem);
    KN_CMP(cEAN);
    KN_CMP(xProd);
    KN_CMP(NCM);
    KN_CMP(NVE);
    KN_CMP(EXTIPI);
    KN_CMP(CFOP);
    KN_CMP(uCom);
    KN_CMP(qCom);
    KN_CMP(vUnCom);
    KN_CMP(vProd);
    KN_CMP(cEANTrib);
    KN_CMP(uTrib);
    KN_CMP(qTrib);
    KN_CMP(vUnTrib);
    KN_CMP(vFrete);
    KN_CMP(vSeg);
    KN_CMP(vDesc);
    KN_CMP(vOutro);
    KN_CMP(IndTot);
    KN_CMP(DI);
    KN_CMP(xPed);
    KN_CMP(nItemPed);
    KN_CMP(detExport);
    KN_CMP(rastro);
    KN_CMP(veicProd);
    KN_CMP(med);
    KN_CMP(arma);
    KN_CMP(comb);
    KN_CMP(nRECOPI);
    KN_CMP(nFCI);
    KN_CMP(CEST);
    KN_CMP(indEscala);
    KN_CMP(CNPJFab);
    KN_CMP(cBenef);
}

// Splits an item into its product and its taxes, which adds the Prod or Imposto step seen in the
// paths.
inline void Comparar(const TDetCollectionItem& a, const TDetCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(Prod);
    KN_CMP(Imposto);
    KN_CMP(pDevol);
    KN_CMP(vIPIDevol);
    KN_CMP(infAdProd);
}

// The totals are compared as stored and not worked out again from the items. An item amount that
// differs gives one line, and a total that differs because of it gives another.
inline void Comparar(const TICMSTot& a, const TICMSTot& b, const QString& c, QStringList& d)
{
    KN_CMP(vBC);
    KN_CMP(vICMS);
    KN_CMP(vICMSDeson);
    KN_CMP(vFCPUFDest);
    KN_CMP(vICMSUFDest);
    KN_CMP(vICMSUFRemet);
    KN_CMP(vFCP);
    KN_CMP(vBCST);
    KN_CMP(vST);
    KN_CMP(vFCPST);
    KN_CMP(vFCPSTRet);
    KN_CMP(vProd);
    KN_CMP(vFrete);
    KN_CMP(vSeg);
    KN_CMP(vDesc);
    KN_CMP(vII);
    KN_CMP(vIPI);
    KN_CMP(vIPIDevol);
    KN_CMP(vPIS);
    KN_CMP(vCOFINS);
    KN_CMP(vOutro);
    KN_CMP(vNF);
    KN_CMP(vTotTrib);
}

// vBC, vPIS, vCOFINS and vOutro appear in TICMSTot too; the ISSQNtot step in the path shows which
// total is meant.
inline void Comparar(const TISSQNtot& a, const TISSQNtot& b, const QString& c, QStringList& d)
{
    KN_CMP(vServ);
    KN_CMP(vBC);
    KN_CMP(vISS);
    KN_CMP(vPIS);
    KN_CMP(vCOFINS);
    KN_CMP(dCompet);
    KN_CMP(vDeducao);
    KN_CMP(vOutro);
    KN_CMP(vDescIncond);
    KN_CMP(vDescCond);
    KN_CMP(vISSRet);
    KN_CMP(cRegTrib);
}

inline void Comparar(const TretTrib& a, const TretTrib& b, const QString& c, QStringList& d)
{
    KN_CMP(vRetPIS);
    KN_CMP(vRetCOFINS);
    KN_CMP(vRetCSLL);
    KN_CMP(vBCIRRF);
    KN_CMP(vIRRF);
    KN_CMP(vBCRetPrev);
    KN_CMP(vRetPrev);
}

// Holds no values of its own and only passes the path on to the three groups of totals.
inline void Comparar(const TTotal& a, const TTotal& b, const QString& c, QStringList& d)
{
    KN_CMP(ICMSTot);
    KN_CMP(ISSQNtot);
    KN_CMP(retTrib);
}

// Has its own short address members instead of the shared TEndereco, so a member added there does
// not appear here.
inline void Comparar(const TTransporta& a, const TTransporta& b, const QString& c, QStringList& d)
{
    KN_CMP(CNPJCPF);
    KN_CMP(xNome);
    KN_CMP(IE);
    KN_CMP(xEnder);
    KN_CMP(xMun);
    KN_CMP(UF);
}

inline void Comparar(const TretTransp& a, const TretTransp& b, const QString& c, QStringList& d)
{
    KN_CMP(vServ);
    KN_CMP(vBCRet);
    KN_CMP(pICMSRet);
    KN_CMP(vICMSRet);
    KN_CMP(CFOP);
    KN_CMP(cMunFG);
}

// The members shared by TveicTransp and TreboqueCollectionItem; a line added here covers both.
inline void Comparar(const TVeiculo& a, const TVeiculo& b, const QString& c, QStringList& d)
{
    KN_CMP(placa);
    KN_CMP(UF);
    KN_CMP(RNTC);
}

inline void Comparar(const TveicTransp& a, const TveicTransp& b, const QString& c, QStringList& d)
{
    // Goes to the base by cast, because the uncast call would choose this overload again.
    Comparar(static_cast<const TVeiculo&>(a), static_cast<const TVeiculo&>(b), c, d);
}

inline void Comparar(const TreboqueCollectionItem& a, const TreboqueCollectionItem& b, const QString& c, QStringList& d)
{
    // Does the same for a list entry; the index comes from Campo, as in Transp.Reboque[0].placa.
    Comparar(static_cast<const TVeiculo&>(a), static_cast<const TVeiculo&>(b), c, d);
}

inline void Comparar(const TLacresCollectionItem& a, const TLacresCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(nLacre);
}

// The seals belong to a volume, so a path names both positions: Vol[1].Lacres[0].nLacre is the
// first seal of the second volume.
inline void Comparar(const TVolCollectionItem& a, const TVolCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(qVol);
    KN_CMP(esp);
    KN_CMP(marca);
    KN_CMP(nVol);
    KN_CMP(pesoL);
    KN_CMP(pesoB);
    KN_CMP(Lacres);
}

// vagao and balsa are compared together with the road vehicles, with no check of which transport
// is in use.
inline void Comparar(const TTransp& a, const TTransp& b, const QString& c, QStringList& d)
{
    KN_CMP(modFrete);
    KN_CMP(Transporta);
    KN_CMP(retTransp);
    KN_CMP(veicTransp);
    KN_CMP(Vol);
    KN_CMP(Reboque);
    KN_CMP(vagao);
    KN_CMP(balsa);
}

inline void Comparar(const TFat& a, const TFat& b, const QString& c, QStringList& d)
{
    KN_CMP(nFat);
    KN_CMP(vOrig);
    KN_CMP(vDesc);
    KN_CMP(vLiq);
}

// Instalments are paired by position, so a swap of two of them is reported on the members that
// differ, even though both lists hold the same entries.
inline void Comparar(const TDupCollectionItem& a, const TDupCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(nDup);
    KN_CMP(dVenc);
    KN_CMP(vDup);
}

inline void Comparar(const TCobr& a, const TCobr& b, const QString& c, QStringList& d)
{
    KN_CMP(Fat);
    KN_CMP(Dup);
}

// Covers one entry only. A vTroco kept on the list object is compared in Campo, after the entries.
inline void Comparar(const TpagCollectionItem& a, const TpagCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(indPag);
    KN_CMP(tPag);
    KN_CMP(vPag);
    KN_CMP(tpIntegra);
    KN_CMP(CNPJ);
    KN_CMP(tBand);
    KN_CMP(cAut);
}

inline void Comparar(const TobsContCollectionItem& a, const TobsContCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(xCampo);
    KN_CMP(xTexto);
}

// Lists the same two names as TobsContCollectionItem, but in a separate overload; a member added
// to one type has to be added to its own function.
inline void Comparar(const TobsFiscoCollectionItem& a, const TobsFiscoCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(xCampo);
    KN_CMP(xTexto);
}

inline void Comparar(const TprocRefCollectionItem& a, const TprocRefCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(nProc);
    KN_CMP(indProc);
}

// Two plain members come first, then the three groups of notes and process references, so their
// lines follow in that order.
inline void Comparar(const TInfAdic& a, const TInfAdic& b, const QString& c, QStringList& d)
{
    KN_CMP(infAdFisco);
    KN_CMP(infCpl);
    KN_CMP(obsCont);
    KN_CMP(obsFisco);
    KN_CMP(procRef);
}

inline void Comparar(const TExporta& a, const TExporta& b, const QString& c, QStringList& d)
{
    KN_CMP(UFembarq);
    KN_CMP(xLocEmbarq);
    KN_CMP(UFSaidaPais);
    KN_CMP(xLocExporta);
    KN_CMP(xLocDespacho);
}

// xPed is also a member of TProd; compra.xPed and Prod.xPed are told apart by the path.
inline void Comparar(const TCompra& a, const TCompra& b, const QString& c, QStringList& d)
{
    KN_CMP(xNEmp);
    KN_CMP(xPed);
    KN_CMP(xCont);
}

// The day is compared like any other value and is not used to match entries. Days 1 and 2 against
// 2 and 1 give two dia lines, plus qtde lines where the quantities at the same position differ.
inline void Comparar(const TForDiaCollectionItem& a, const TForDiaCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(dia);
    KN_CMP(qtde);
}

inline void Comparar(const TDeducCollectionItem& a, const TDeducCollectionItem& b, const QString& c, QStringList& d)
{
    KN_CMP(xDed);
    KN_CMP(vDed);
}

// Here too the totals are compared as stored, apart from the fordia and deduc entries they stand
// beside, so a wrong sum shows even when the entries agree.
inline void Comparar(const TCana& a, const TCana& b, const QString& c, QStringList& d)
{
    KN_CMP(safra);
    KN_CMP(ref);
    KN_CMP(fordia);
    KN_CMP(qTotMes);
    KN_CMP(qTotAnt);
    KN_CMP(qTotGer);
    KN_CMP(deduc);
    KN_CMP(vFor);
    KN_CMP(vTotDed);
    KN_CMP(vLiqFor);
}

inline void Comparar(const TinfNFeSupl& a, const TinfNFeSupl& b, const QString& c, QStringList& d)
{
    KN_CMP(qrCode);
    KN_CMP(urlChave);
}

inline void Comparar(const TinfRespTec& a, const TinfRespTec& b, const QString& c, QStringList& d)
{
    KN_CMP(CNPJ);
    KN_CMP(xContato);
    KN_CMP(email);
    KN_CMP(fone);
    KN_CMP(idCSRT);
    KN_CMP(hashCSRT);
}

// The top of the tree. The order of these lines sets the order of the result, so a difference in
// Ide is listed before one in Det.
inline void Comparar(const TNFe& a, const TNFe& b, const QString& c, QStringList& d)
{
    KN_CMP(infNFe);
    KN_CMP(Ide);
    KN_CMP(Emit);
    KN_CMP(Avulsa);
    KN_CMP(Dest);
    KN_CMP(Retirada);
    KN_CMP(Entrega);
    KN_CMP(autXML);
    KN_CMP(Det);
    KN_CMP(Total);
    KN_CMP(Transp);
    KN_CMP(Cobr);
    KN_CMP(pag);
    KN_CMP(InfAdic);
    KN_CMP(exporta);
    KN_CMP(compra);
    KN_CMP(cana);
    KN_CMP(infNFeSupl);
    KN_CMP(infRespTec);
}

#undef KN_CMP

// The differences of two documents, empty when they hold the same.
inline QStringList Diferencas(const TNFe& a, const TNFe& b)
{
    // One list serves the whole walk. It starts empty, so whatever it holds at the end was found
    // by this call.
    QStringList d;
    // Calls the overload for the document directly and starts the path, so each line begins with
    // NFe, as in NFe.Det[0].Prod.qCom.
    Comparar(a, b, QStringLiteral("NFe"), d);
    return d;
}
