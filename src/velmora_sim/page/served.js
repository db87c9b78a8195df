// What the server adds to the host's settings page. The form is sent once:
// the button is disabled and the page says that a session is playing until
// the answer comes (it says so too when it is opened while one plays). And
// the fields come back as they were typed when the address carries them
// (the answer's way back to the settings).
(function () {
    var form = document.getElementById('strategy_form');
    var button = document.getElementById('start_session');
    if (!form || !button) {
        return;
    }

    function inputNamed(name) {
        var field = form.elements.namedItem(name);
        return field instanceof HTMLInputElement && field.type !== 'hidden' ? field : null;
    }

    function typeInAgain(fields) {
        // The strategy first: choosing it runs the host's own listeners, which
        // show its fields and empty those of the others.
        var strategy = document.getElementById('option_menu_strategy');
        var chosen = fields.get('strategy');
        if (strategy && chosen !== null) {
            var offered = Array.prototype.some.call(strategy.options, function (option) {
                return option.value === chosen;
            });
            if (offered) {
                strategy.value = chosen;
                strategy.dispatchEvent(new Event('change'));
            }
        }
        fields.forEach(function (value, name) {
            var field = inputNamed(name);
            if (field) {
                field.value = value;
            }
        });
    }

    typeInAgain(new URLSearchParams(window.location.search));

    var status = document.createElement('p');
    status.id = 'session_status';
    status.setAttribute('role', 'status');
    status.hidden = true;
    button.insertAdjacentElement('afterend', status);
    if (document.querySelector('meta[name="session"][content="playing"]')) {
        // opened while a session plays: a form sent now gets that session's answer
        status.textContent = 'A session is playing: the form sent now waits for it and shows its answer.';
        status.hidden = false;
    }

    var sent = false;
    form.addEventListener('submit', function (event) {
        if (sent) {
            event.preventDefault();
            return;
        }
        sent = true;
        // Disabling the button does not stop the submission under way.
        button.disabled = true;
        status.textContent = 'A session is playing: its answer appears here when it ends.';
        status.hidden = false;
    });

    // A page brought back from the browser's history may be sent again.
    window.addEventListener('pageshow', function (event) {
        if (event.persisted) {
            sent = false;
            button.disabled = false;
            status.hidden = true;
        }
    });
})();
