// A stand-in for the host application's page script: each strategy shows its
// own fields while it is the one chosen.

function toggleTrevaliOptions() {
    var strategyDropdown = document.getElementById('option_menu_strategy');
    var trevaliContainer = document.getElementById('trevali_container');
    strategyDropdown.addEventListener('change', function () {
        if (this.value === 'Trevali') {
            trevaliContainer.classList.remove('hidden');
        } else {
            trevaliContainer.classList.add('hidden');
        }
    });
}

function toggleQuenlarOptions() {
    var strategyDropdown = document.getElementById('option_menu_strategy');
    var quenlarContainer = document.getElementById('quenlarPick_container');
    var quenlarInput = document.getElementById('quenlarPick_center_input');
    strategyDropdown.addEventListener('change', function () {
        if (this.value === 'quenlarPick') {
            quenlarContainer.classList.remove('hidden');
        } else {
            quenlarContainer.classList.add('hidden');
            quenlarInput.value = "";
        }
    });
}

toggleTrevaliOptions();
toggleQuenlarOptions();

// A strategy's field that comes without a label of its own (an installed
// strategy's may have only a placeholder) gets a visible label with the
// placeholder's words, so the field still says what it takes once typed in.
function labelStrategyFields() {
    var fields = document.querySelectorAll('#strategy_form input[placeholder]');
    fields.forEach(function (field) {
        if (field.id && field.labels && field.labels.length === 0) {
            var label = document.createElement('label');
            label.htmlFor = field.id;
            label.textContent = field.placeholder;
            field.parentNode.insertBefore(label, field);
        }
    });
}

labelStrategyFields();
