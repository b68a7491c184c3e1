#pragma once
// Enumerations, sets and settings objects of the POS printer and its dialects. Ordinals are what the
// printer files store, so the order of every enumeration is fixed.
#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <iterator>

enum class TVOZaPosPrinterModelo {
    ppTexto,
    ppEscPosEpson,
    ppEscBematech,
    ppEscDaruma,
    ppEscVox,
    ppEscDiebold,
    ppEscEpsonP2,
    ppCustomPos,
    ppEscPosStar,
    ppEscZJiang,
    ppEscGPrinter,
};
QString NomeModelo(TVOZaPosPrinterModelo m);  // "ppTexto", ...

enum class TVOZaPosPaginaCodigo { pcNone, pc437, pc850, pc852, pc860, pcUTF8, pc1252 };
// The Windows code-page number: 0 for pcNone (no conversion, accents removed), 65001 for UTF-8.
int NumeroPaginaCodigo(TVOZaPosPaginaCodigo pc);

enum class TVOZaPosTipoFonte {
    ftNormal,
    ftCondensado,
    ftExpandido,
    ftNegrito,
    ftSublinhado,
    ftInvertido,
    ftItalico,
    ftFonteB,
    ftAlturaDupla,
};

enum class TVOZaPosTipoAlinhamento { alEsquerda, alCentro, alDireita };
enum class TVOZaPosTipoCorte { ctTotal, ctParcial };
enum class TVOZaPosDirecao { dirEsquerdaParaDireita, dirTopoParaBaixo, dirDireitaParaEsquerda, dirBaixoParaTopo };

enum class TVOZaPosTipoStatus {
    stErro,
    stNaoSerial,
    stPoucoPapel,
    stSemPapel,
    stGavetaAberta,
    stImprimindo,
    stOffLine,
    stTampaAberta,
    stErroLeitura,
};
QString NomeStatus(TVOZaPosTipoStatus s);  // "stErro", ...

// A set of enumeration values, one bit per ordinal in a 16-bit word.
template <typename E>
class TVOZaConjunto {
public:
    constexpr TVOZaConjunto() = default;
    constexpr TVOZaConjunto(std::initializer_list<E> valores)
    {
        for (E v : valores)
            Incluir(v);
    }
    constexpr bool Contem(E v) const { return (m_bits & Bit(v)) != 0; }
    constexpr void Incluir(E v) { m_bits = quint16(m_bits | Bit(v)); }
    constexpr void Excluir(E v) { m_bits = quint16(m_bits & ~Bit(v)); }
    constexpr void Alternar(E v) { m_bits = quint16(m_bits ^ Bit(v)); }
    constexpr bool Vazio() const { return m_bits == 0; }
    constexpr quint16 Bits() const { return m_bits; }
    constexpr bool operator==(const TVOZaConjunto&) const = default;

private:
    static constexpr quint16 Bit(E v) { return quint16(1u << unsigned(v)); }
    quint16 m_bits = 0;
};

using TVOZaPosFonte = TVOZaConjunto<TVOZaPosTipoFonte>;
using TVOZaPosPrinterStatus = TVOZaConjunto<TVOZaPosTipoStatus>;

// Settings objects owned by the printer.
class TVOZaConfigQRCode {
public:
    int Tipo() const { return m_tipo; }
    int LarguraModulo() const { return m_largura; }
    int ErrorLevel() const { return m_erro; }
    void setTipo(int v) { m_tipo = qBound(1, v, 2); }
    void setLarguraModulo(int v) { m_largura = qBound(1, v, 16); }
    void setErrorLevel(int v) { m_erro = qBound(0, v, 3); }

private:
    int m_tipo = 2;  // QR model
    int m_largura = 4;  // module width in dots
    int m_erro = 0;  // 0 = L, 1 = M, 2 = Q, 3 = H
};

struct TVOZaConfigLogo {
    bool IgnorarLogo = false;
    quint8 KeyCode1 = 32;
    quint8 KeyCode2 = 32;
    quint8 FatorX = 1;
    quint8 FatorY = 1;
};

struct TVOZaConfigGaveta {
    bool SinalInvertido = false;  // the drawer sensor reads the other way round
    quint8 TempoON = 50;
    quint8 TempoOFF = 200;
};

struct TVOZaConfigModoPagina {
    int Largura = 0;
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    TVOZaPosDirecao Direcao = TVOZaPosDirecao::dirEsquerdaParaDireita;
    quint8 EspacoEntreLinhas = 0;
};

// Barcode settings, shared with the fiscal printers.
struct TVOZaECFConfigBarras {
    bool MostrarCodigo = false;  // print the code under the bars
    int LarguraLinha = 0;
    int Altura = 0;
    int Margem = 0;
};
