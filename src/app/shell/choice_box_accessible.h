#pragma once

class QComboBox;

// Lets screen readers hear a choice box's current choice. Qt tells a reader the choice as the
// box's name, which the box's label hides, and as the selected row of the box's list, which Qt's
// bridge on Linux does not offer; Orca then says only "Ceza Senaryosu: combo box". The box is
// shown to readers with its choice as its text, which Orca reads as the box's value, and a choice
// changed while the box has the keys is spoken.
void heard_with_its_choice(QComboBox* box);
