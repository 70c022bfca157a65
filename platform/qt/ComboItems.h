#pragma once

class QComboBox;
class StringList;

// Gives the box the list's texts as its items, in order. A box that this gave the same texts
// last, and whose items have not changed in number since, is left as it is: refilling a long
// list (every sample of an instrument) costs far more than telling it is the same.
void SetComboItems(QComboBox& box, const StringList& list);
