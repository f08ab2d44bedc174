// F1 on a screen: the help viewer on the screen's topic.
#pragma once

// Shows the help viewer at the topic, then empties the keyboard buffer; the
// calling screen performs a full redraw afterwards.
void OpenScreenHelp(int topic);
