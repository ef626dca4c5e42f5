// The program without widgets: start-up state, the group table, the dispatch, the mouse
// handlers' logic, loading a motif and saving the canvas. The window and the render tool
// both drive this.
#pragma once

#include "estado.h"
#include "picture_files.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace tessamura {

struct Grupo {
    int32_t numero;
    const char *botao;   // the button's name, e.g. "Mobius"
    const char *legenda; // its caption (UTF-8), e.g. "Möbius"
    bool (*Click)(Estado &);
    Rotina Desenvolve;
};

// The seventeen groups in button order; entry i has number i + 1.
const std::array<Grupo, 17> &Grupos();

// The group named by a number ("7"), a button name ("D2222") or a caption ("D(2222)").
const Grupo *AchaGrupo(const QString &nome);

// The built-in motif, 100 x 100.
QImage MotivoEmbutido();

void FormCreate(Estado &s);
void DesenvolveToro(Estado &s);
bool ToroClick(Estado &s);
void DesenvolveAtual(Estado &s);

enum class Botao { Esquerdo, Direito, Meio, Outro };

// The engine with its dialogs behind seams, so that tests never open a real one.
class Motor {
  public:
    Estado s;
    // Returns the chosen file name, or nothing when the user cancels.
    std::function<std::optional<QString>()> EscolheArquivoParaAbrir;
    std::function<std::optional<QString>()> EscolheArquivoParaSalvar;
    // Shows an error to the user.
    std::function<void(const QString &)> Avisa;

    Motor();
    void Clica(int32_t grupo); // a group button
    void Image1MouseDown(Botao botao, int X, int Y);
    void Image1MouseMove(int X, int Y);
    void Image1MouseUp();
    void Image2MouseDown(Botao botao);
    // The load of a right click on the thumbnail once a file is chosen; false on failure.
    bool CarregaMotivo(const QString &nome);
    bool SalvaTela(const QString &nome);
};

} // namespace tessamura
