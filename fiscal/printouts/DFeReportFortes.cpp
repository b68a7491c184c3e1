#include "DFeReportFortes.h"

#include "VOZaDFeReport.h"

#include <VOZaDFeException.h>

#include <Arquivos.h>
#include <ImpressaoRelatorio.h>
#include <PastaPrograma.h>
#include <Relatorio.h>
#include <RelatorioControles.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cmath>
#include <tuple>

namespace {

// Pixels per millimetre at 96 dpi.
constexpr double kUnidadesPorMm = 96.0 / 25.4;

// A text grows one column per step; a line never needs more than this to reach a roll's width, and
// the bound keeps a font that measures nothing from spinning.
constexpr int kColunasMaximas = 2000;

// A key of several fields for the tables below.
template <typename... Campos>
struct Chave {
    std::tuple<Campos...> campos;
    bool operator==(const Chave& o) const { return campos == o.campos; }
};

template <typename... Campos>
size_t qHash(const Chave<Campos...>& c, size_t semente = 0)
{
    return std::apply([semente](const auto&... campo) { return qHashMulti(semente, campo...); }, c.campos);
}

// What a text's measure depends on: LarguraTexto reads the family, the size and the two styles of
// a font, nothing else of it.
using ChaveFonte = Chave<QString, double, bool, bool>;

ChaveFonte ChaveDe(const QFont& f)
{
    return {{f.family(), f.pointSizeF(), f.bold(), f.italic()}};
}

// A text fitted to a room in a font (the size it is shrunk to, the columns it is spread over), and
// the least size it may be shrunk to.
using ChaveTexto = Chave<QString, ChaveFonte, double, int>;

// A logo's file as it stands: its name and its state. A file written again is another key.
using ChaveArquivo = Chave<QString, plat::EstadoArquivo>;

// A process-wide table of answers that depend only on their key, emptied when it grows past a
// receipt's needs (a caller that asks of ever new keys cannot make it grow without end).
template <typename TChave, typename Valor, int Limite = 256>
class Lembrados {
public:
    template <typename Calcular>
    Valor obter(const TChave& chave, Calcular calcular)
    {
        {
            QMutexLocker travado(&m_trava);
            auto it = m_valores.constFind(chave);
            if (it != m_valores.constEnd())
                return *it;
        }
        // Worked out unlocked: two threads at once both measure, and agree.
        Valor v = calcular();
        QMutexLocker travado(&m_trava);
        if (m_valores.size() >= Limite)
            m_valores.clear();
        m_valores.insert(chave, v);
        return v;
    }

private:
    QMutex m_trava;
    QHash<TChave, Valor> m_valores;
};

}  // namespace

QString EspacejarTexto(const QString& texto, int colunas)
{
    const int w = qMax(0, colunas);
    QString s = texto.left(w);
    const qsizetype k = s.count(QLatin1Char('|'));
    if (k == 0)
        return s.leftJustified(w, QLatin1Char(' '));
    s = s.trimmed();
    const qsizetype livres = w - (s.size() - k);
    const qsizetype cada = livres / k;
    const qsizetype resto = livres % k;
    QString r;
    r.reserve(w);
    qsizetype separador = 0;
    for (QChar c : s) {
        if (c != QLatin1Char('|')) {
            r += c;
            continue;
        }
        // The last (free mod k) separators take one blank more.
        const bool maisUm = separador >= k - resto;
        r += QString(cada + (maisUm ? 1 : 0), QLatin1Char(' '));
        ++separador;
    }
    return r;
}

double UnidadesParaMm(double unidades)
{
    return unidades / kUnidadesPorMm;
}

void TDFeReportFortes::AjustarReport(TSaidaRelatorio& saida, const TVOZaDFeReport& AConfig)
{
    if (saida.impressora != AConfig.Impressora)
        saida.impressora = AConfig.Impressora;
    if (AConfig.NumCopias() > 0 && AConfig.NumCopias() != saida.copias)
        saida.copias = AConfig.NumCopias();
    saida.preview = AConfig.MostraPreview;
    saida.progresso = AConfig.MostraStatus;
    saida.escolherImpressora = AConfig.MostraSetup && !AConfig.MostraPreview;
}

void TDFeReportFortes::AjustarMargem(plat::TRelatorio& FReport, const TVOZaDFeReport& AConfig)
{
    FReport.pagina.margemSuperior = AConfig.MargemSuperior;
    FReport.pagina.margemInferior = AConfig.MargemInferior;
    FReport.pagina.margemEsquerda = AConfig.MargemEsquerda;
    FReport.pagina.margemDireita = AConfig.MargemDireita;
}

void TDFeReportFortes::AjustarMargem(plat::TFormularioRelatorio& FReport, const TVOZaDFeReport& AConfig)
{
    FReport.margemSuperior = AConfig.MargemSuperior;
    FReport.margemInferior = AConfig.MargemInferior;
    FReport.margemEsquerda = AConfig.MargemEsquerda;
    FReport.margemDireita = AConfig.MargemDireita;
}

QString TDFeReportFortes::AjustarFiltroPDF(const QString& AFile)
{
    QString arquivo = AFile.trimmed();
    if (arquivo.isEmpty())
        throw EVOZaDFeException(QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
    if (!arquivo.contains(QLatin1Char('/'))) {
        QString pasta = plat::PastaPrograma();
        if (!pasta.endsWith(QLatin1Char('/')))
            pasta += QLatin1Char('/');
        arquivo.prepend(pasta);
    }
    const QString pasta = QFileInfo(arquivo).path();
    if (!QDir().mkpath(pasta) || !QFileInfo(pasta).isDir())
        throw EVOZaDFeException(QStringLiteral("Erro ao gerar PDF. Diretório: ") + pasta + QStringLiteral(" não pode ser criado"));
    return arquivo;
}

bool TDFeReportFortes::CarregarLogo(QImage& ALogoImage, const QString& ALogo)
{
    ALogoImage = QImage();
    if (ALogo.trimmed().isEmpty())
        return false;
    // Every receipt prints the same logo: its picture is decoded once per file as it stands (or per
    // text of bytes), a null one kept for what is no picture. A few logos at most are in use.
    static Lembrados<ChaveArquivo, QImage, 8> arquivos;
    static Lembrados<QString, QImage, 8> textos;
    // Bytes of a picture may hold a NUL, which no file name does.
    if (!ALogo.contains(QChar(0))) {
        const plat::EstadoArquivo estado = plat::EstadoDe(ALogo);
        if (estado.regular()) {
            // A file that is no picture prints the receipt without a logo rather than no receipt.
            ALogoImage = arquivos.obter(ChaveArquivo{{ALogo, estado}}, [&] { return QImage(ALogo); });
            return !ALogoImage.isNull();
        }
    }
    // The text holds the picture's bytes one to a character.
    ALogoImage = textos.obter(ALogo, [&] { return QImage::fromData(ALogo.toLatin1()); });
    return !ALogoImage.isNull();
}

double TDFeReportFortes::LarguraTexto(const QString& texto, const QFont& fonte)
{
    return plat::LarguraTextoMm(texto, fonte.family(), fonte.pointSizeF(), fonte.bold(), fonte.italic()) * kUnidadesPorMm;
}

void TDFeReportFortes::DiminuirFonteSeNecessario(const QString& texto, QFont& fonte, double largura, int TamanhoMinimo)
{
    // The texts shrunk are the same on every receipt (the consultation address, the company's line):
    // the size found is kept per text, font, room and minimum, where it took up to a measure a point.
    static Lembrados<ChaveTexto, double> tamanhos;
    const double minimo = qMax(1, TamanhoMinimo);
    const double pontos = tamanhos.obter(ChaveTexto{{texto, ChaveDe(fonte), largura, TamanhoMinimo}}, [&] {
        QFont f = fonte;
        while (LarguraTexto(texto, f) > largura && f.pointSizeF() > minimo)
            f.setPointSizeF(qMax(minimo, f.pointSizeF() - 1));
        return f.pointSizeF();
    });
    if (pontos != fonte.pointSizeF())
        fonte.setPointSizeF(pontos);
}

int TDFeReportFortes::UltimaContagemQueCabe(const std::function<bool(int)>& cabe, int desde, int ate, int palpite)
{
    int baixo = desde;   // known to fit
    int alto = ate + 1;  // the first count known not to fit, or past the bound
    const auto medir = [&](int n) {
        if (cabe(n))
            baixo = n;
        else
            alto = n;
    };
    if (palpite > baixo && palpite < alto) {
        medir(palpite);
        // Its neighbour on the side the answer lies settles a right guess.
        const int vizinho = baixo == palpite ? palpite + 1 : palpite - 1;
        if (vizinho > baixo && vizinho < alto)
            medir(vizinho);
    }
    // Galloped while no count is known not to fit, then halved.
    for (int passo = 1; alto == ate + 1 && baixo + passo < alto; passo *= 2)
        medir(baixo + passo);
    while (alto - baixo > 1)
        medir(baixo + (alto - baixo) / 2);
    return baixo;
}

namespace {

// The blank's width in a font, and whether its characters are all that wide (a fixed-pitch face),
// kept for the process: every spread line of every receipt asks.
struct MedidasFonte {
    double branco = 0;
    bool fixa = false;
};

MedidasFonte MedidasDe(const QFont& fonte)
{
    static Lembrados<ChaveFonte, MedidasFonte> medidas;
    return medidas.obter(ChaveDe(fonte), [&] {
        MedidasFonte m;
        m.branco = TDFeReportFortes::LarguraTexto(QStringLiteral(" "), fonte);
        m.fixa = m.branco > 0;
        for (const QString& c :
             {QStringLiteral("0"), QStringLiteral("W"), QStringLiteral("i"), QStringLiteral("|"), QStringLiteral(",")})
            m.fixa = m.fixa && TDFeReportFortes::LarguraTexto(c, fonte) == m.branco;
        return m;
    });
}

// A guessed count of columns, kept within what any line may need (a face that measures almost
// nothing gives huge quotients).
int Contagem(double colunas)
{
    return int(std::ceil(qBound(-1.0, colunas, double(kColunasMaximas) + 1)));
}

}  // namespace

QString TDFeReportFortes::EspacejarTextoGrafico(const QString& AText, double AWidth, const QFont& AFonte)
{
    // Each column more is one blank more, so the text never gets narrower as the columns grow: the
    // last count that fits is looked for around the one the blank's width gives (in a fixed-pitch
    // face every column is a blank wide), then by halving; a receipt line costs two to four
    // measures instead of one per column.
    const int inicio = int(AText.size());
    const auto largura = [&](int colunas) { return LarguraTexto(EspacejarTexto(AText, colunas), AFonte); };
    if (inicio >= kColunasMaximas)
        return EspacejarTexto(AText, inicio);
    const MedidasFonte m = MedidasDe(AFonte);
    int palpite = inicio + 1;
    if (m.fixa) {
        palpite = Contagem(AWidth / m.branco) - 1;
    } else {
        const double primeira = largura(inicio + 1);
        if (primeira >= AWidth)
            return EspacejarTexto(AText, inicio);
        if (m.branco > 0)
            palpite = inicio + Contagem((AWidth - primeira) / m.branco);
    }
    // In a fixed-pitch face the text's own length stands for "nothing more fits": it is never
    // measured. Otherwise one column more is known to fit.
    const int desde = m.fixa ? inicio : inicio + 1;
    const int colunas = UltimaContagemQueCabe([&](int c) { return largura(c) < AWidth; }, desde, kColunasMaximas,
                                              qBound(desde, palpite, kColunasMaximas));
    return EspacejarTexto(AText, colunas);
}

QString TDFeReportFortes::EspacejarLegenda(const QString& AText, double AWidth, const QFont& AFonte)
{
    static Lembrados<ChaveTexto, QString> legendas;
    return legendas.obter(ChaveTexto{{AText, ChaveDe(AFonte), AWidth, 0}},
                          [&] { return EspacejarTextoGrafico(AText, AWidth, AFonte); });
}

void TDFeReportFortes::Imprimir(const plat::TRelatorio& relatorio, const TSaidaRelatorio& saida)
{
    QString impressora = saida.impressora;
    int copias = saida.copias;
    if (saida.escolherImpressora && !plat::EscolherImpressoraInstalada(impressora, copias))
        return;
    if (saida.preview) {
        plat::VisualizarRelatorioInstalado(relatorio, impressora, copias);
        return;
    }
    const auto imprimir = [&] { plat::ImprimirRelatorioInstalado(relatorio, impressora, copias); };
    if (saida.progresso)
        plat::ComProgressoInstalado(QStringLiteral("Imprimindo %1...").arg(relatorio.nome), imprimir);
    else
        imprimir();
}
