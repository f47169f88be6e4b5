// The handler of "点我开始解析": the update gate, the page fetch and the
// dispatch over the twenty site rules, writing results into the form.
#pragma once

namespace velmo {

class Form;
class Desktop;

void ParseCommand(Form& form, Desktop& desktop);

}  // namespace velmo
